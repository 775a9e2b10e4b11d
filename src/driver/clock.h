// Clock commands: the seconds the engine may spend on its next move, set
// into the search's limits (search/limits.h). Both clocks keep their state
// here: the console's below, the front end's in clock.cpp.
#pragma once

// The console clock: "level MOVES MINUTES[:SECONDS]" and "time CENTISECONDS".
extern int movesPerPeriod;   // moves per time-control period
extern int baseMinutes;      // the period's base time
extern int baseSeconds;
extern int movesInPeriod;    // time commands counted in the current period; 0 after a set-up
extern int engineTimeCs;     // the engine's clock, as the last time gave it
extern char levelTimeText[128];  // the base-time word of the last level

void levelCommand(const char* line);
void timeCommand(const char* line);
void otimCommand(const char* line);

// The front-end clock: "level MPS BASE INC" (increment read, 0 moves for the
// whole game), "st SECONDS", "time CENTISECONDS"; fractions allowed, absurd
// values clamped.
void xboardLevelCommand(const char* line);
void stCommand(const char* line);
void xboardTimeCommand(const char* line);
// The next move's share of the time and its hard limit, in milliseconds,
// after movesMade of the engine's own moves; true when that time is the
// move's whole (st, or the default when the front end gives no clock).
bool xboardMoveBudget(int movesMade, double* shareMs, double* limitMs);
// The time a move gets when the front end has given no clock: no st, no
// level with time in it (GNOME Chess sends none; Knights sends "level 40 0 0")
// and no time.
constexpr double DEFAULT_MOVE_SECONDS = 5.0;

// The rules under both front ends' clocks: from the time left, the increment
// and the moves to the next period (0: the rest of the game), a share that
// never touches a reserve and a hard limit; or a fixed time a move.
void clockMoveBudget(double leftMs, double incrementMs, int periodMovesLeft, double* shareMs, double* limitMs);
void fixedMoveBudget(double moveMs, double* shareMs, double* limitMs);
// Sets the search's clock (search/limits.h) from a share and a limit; whole
// when the share is the move's whole time (a fixed time a move).
void setMoveClock(double shareMs, double limitMs, bool whole);
// Sets moveTimeBudget and moveTimeLimitMs for the engine's next search.
void prepareXboardClock();

// The front ends' searches, from their start-up on: the clock ends them, not
// a node budget from a measured speed (the front ends run no speed check),
// and they run under the front ends' profile of the search (search/profile.h).
void useFrontEndSearch();
// The front ends' option "Classic search": the console engine's search (with
// the front ends' mate distances in the table) in place of the strong one.
void chooseClassicSearch(bool classic);
bool classicSearchChosen();

// Both clocks as a freshly started engine has them: no level, no time, no st.
void resetClocks();
