#include "driver/clock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "board/game.h"
#include "search/limits.h"
#include "search/profile.h"

int movesPerPeriod = 0;
int baseMinutes = 0;
int baseSeconds = 0;
int movesInPeriod = 0;
int engineTimeCs = 0;
char levelTimeText[128];

// The arithmetic below runs in 64 bits so that absurd values typed at the
// prompt cannot overflow; for any real clock the results are those of int.

void levelCommand(const char* line) {
    sscanf(line, "level %i %127s", &movesPerPeriod, levelTimeText);  // a longer word is cut to fit
    if (strchr(levelTimeText, ':')) {
        sscanf(levelTimeText, "%i:%i", &baseMinutes, &baseSeconds);
    } else {
        sscanf(levelTimeText, "%i", &baseMinutes);
        baseSeconds = 0;
    }
    if (movesPerPeriod == 0) movesPerPeriod = 40;  // incremental or sudden death
    moveTimeBudget = double((60 * int64_t(baseMinutes) + baseSeconds) / movesPerPeriod);
}

void timeCommand(const char* line) {
    sscanf(line, "time %d", &engineTimeCs);
    // Before any level the period is taken as 40 moves, as level does for 0.
    if (movesPerPeriod == 0) movesPerPeriod = 40;
    if (movesInPeriod >= int64_t(movesPerPeriod) - 1)
        movesInPeriod = 0;
    else
        movesInPeriod++;
    // Five seconds stay in reserve.
    int64_t shareCs = (int64_t(engineTimeCs) - 500) / (int64_t(movesPerPeriod) - movesInPeriod);
    int64_t seconds = shareCs / 100;
    moveTimeBudget = seconds <= 0 ? 1.0 : double(seconds);
}

void otimCommand(const char* line) {
    int opponentCs = 0;
    sscanf(line, "otim %d", &opponentCs);  // read and not used
}

// ---------------------------------------------------------------------------
// The front-end clock. level, st and time only record what the front end
// says; the budget of a move is worked out when the engine is to move.

namespace {

int periodMoves = 0;          // moves per period; 0: the whole game
double baseMs = 0.0;          // the period's time
double incrementMs = 0.0;     // added after each move
double fixedMoveMs = 0.0;     // st; 0 when not set
double remainingMs = -1.0;    // the last "time"; below 0 before any

// Sudden death and increment controls spread the time left over this many
// moves, whatever the game's length, so no move ever gets all of it.
constexpr double SUDDEN_DEATH_HORIZON = 30.0;
// Kept back from every budget: the front end's and the system's latency.
constexpr double MOVE_OVERHEAD_MS = 30.0;
// Never touched: a tenth of the time left, at most a second.
constexpr double RESERVE_SHARE = 0.1, RESERVE_MAX_MS = 1000.0;
// The deadline may run this far past the move's share when the search needs it.
constexpr double OVERRUN_FACTOR = 3.0;
constexpr double MIN_MOVE_MS = 10.0;
// Larger values are taken as this (about 30 years): no arithmetic overflows.
constexpr double LONGEST_MS = 1e12;
constexpr double LONGEST_LIMIT_MS = 1e9;

// A finite number read from text, clamped to 0 .. most; fallback when none.
double readAmount(const char* text, double scale, double most, double fallback) {
    char* end = nullptr;
    const double v = strtod(text, &end);
    if (end == text || !std::isfinite(v)) return fallback;
    return std::clamp(v * scale, 0.0, most);
}

}  // namespace

void xboardLevelCommand(const char* line) {
    char moves[128] = "", base[128] = "", increment[128] = "";
    if (sscanf(line, "level %127s %127s %127s", moves, base, increment) < 2) return;
    periodMoves = int(readAmount(moves, 1.0, 10000.0, 0.0));
    // Minutes, or minutes:seconds; either part may have a fraction.
    double ms = readAmount(base, 60000.0, LONGEST_MS, 0.0);
    if (const char* colon = strchr(base, ':')) ms += readAmount(colon + 1, 1000.0, LONGEST_MS, 0.0);
    baseMs = std::min(ms, LONGEST_MS);
    incrementMs = readAmount(increment, 1000.0, LONGEST_MS, 0.0);
    fixedMoveMs = 0.0;
    remainingMs = -1.0;
}

void stCommand(const char* line) {
    char seconds[128] = "";
    if (sscanf(line, "st %127s", seconds) != 1) return;
    const double ms = readAmount(seconds, 1000.0, LONGEST_MS, 0.0);
    if (ms > 0) fixedMoveMs = ms;
}

void xboardTimeCommand(const char* line) {
    char centiseconds[128] = "";
    if (sscanf(line, "time %127s", centiseconds) == 1)
        remainingMs = readAmount(centiseconds, 10.0, LONGEST_MS, remainingMs);
}

void fixedMoveBudget(double moveMs, double* shareMs, double* limitMs) {
    *shareMs = *limitMs = std::max(std::min(moveMs, LONGEST_MS) - MOVE_OVERHEAD_MS, MIN_MOVE_MS);
}

void clockMoveBudget(double leftMs, double moveIncrementMs, int periodMovesLeft, double* shareMs, double* limitMs) {
    const double left = std::clamp(leftMs, 0.0, LONGEST_MS), increment = std::clamp(moveIncrementMs, 0.0, LONGEST_MS);
    const double usable = left - std::min(left * RESERVE_SHARE, RESERVE_MAX_MS);
    // One move more than the period has left: the front end may count the
    // moves of a game set up or taken back otherwise than the engine does.
    const double movesLeft = periodMovesLeft > 0 ? periodMovesLeft + 1 : SUDDEN_DEATH_HORIZON;
    const double share = std::min(usable / movesLeft + increment, usable);
    // Never more than half of what is left on one move.
    const double ceiling = usable / 2;
    // Nearly out of time a move still gets a little, but never a fixed amount
    // that could outlast the clock.
    const double least = std::min(MIN_MOVE_MS, usable / 10);
    *limitMs = std::max(std::min(OVERRUN_FACTOR * share, ceiling) - MOVE_OVERHEAD_MS, least);
    *shareMs = std::max(std::min(share, *limitMs), least);
}

bool xboardMoveBudget(int movesMade, double* shareMs, double* limitMs) {
    if (fixedMoveMs > 0) {
        fixedMoveBudget(fixedMoveMs, shareMs, limitMs);
        return true;
    }
    // No clock at all (no st, a level without time, no time): the front end
    // leaves the time to the engine, which takes the default's.
    if (remainingMs < 0 && baseMs <= 0 && incrementMs <= 0) {
        fixedMoveBudget(DEFAULT_MOVE_SECONDS * 1000.0, shareMs, limitMs);
        return true;
    }
    const double left = remainingMs >= 0 ? remainingMs : baseMs;
    clockMoveBudget(left, incrementMs, periodMoves > 0 ? periodMoves - movesMade % periodMoves : 0, shareMs, limitMs);
    return false;
}

void setMoveClock(double shareMs, double limitMs, bool whole) {
    moveTimeBudget = shareMs / 1000.0;
    // The deadline is a reading of the int millisecond clock: about eleven
    // days at most, far beyond any real game.
    moveTimeLimitMs = int(std::min(limitMs, LONGEST_LIMIT_MS));
    moveTimeWhole = whole;
}

void prepareXboardClock() {
    double shareMs, limitMs;
    // The engine's own moves so far, whichever colour it plays.
    const bool whole = xboardMoveBudget(gamePly / 2, &shareMs, &limitMs);
    setMoveClock(shareMs, limitMs, whole);
}

void useFrontEndSearch() {
    clockDecides = true;
    searchProfile = STRONG_SEARCH;
    measuredNps = npsEstimate = 0.0;  // only the thinking header shows it: the last search's speed
}

void chooseClassicSearch(bool classic) { searchProfile = classic ? CLASSIC_FRONT_END_SEARCH : STRONG_SEARCH; }

bool classicSearchChosen() { return searchProfile != STRONG_SEARCH; }

void resetClocks() {
    movesPerPeriod = baseMinutes = baseSeconds = movesInPeriod = engineTimeCs = 0;
    levelTimeText[0] = 0;
    periodMoves = 0;
    baseMs = incrementMs = fixedMoveMs = 0.0;
    remainingMs = -1.0;
}
