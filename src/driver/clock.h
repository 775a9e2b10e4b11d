// Clock commands: the seconds the engine may spend on its next move.
#pragma once

void levelCommand(const char* line);
void timeCommand(const char* line);
void otimCommand(const char* line);

// Largest node budget: the node counter is 32-bit, and a budget it cannot
// reach would leave only the depth limit to end the search.
constexpr double MAX_NODE_BUDGET = 4294967295.0;

// Nodes a search may visit in seconds at the given speed.
double nodeBudgetFor(double seconds, double nodesPerSecond);

// The front-end clock: "level MPS BASE INC" (increment read, 0 moves for the
// whole game), "st SECONDS", "time CENTISECONDS"; fractions allowed, absurd
// values clamped.
void xboardLevelCommand(const char* line);
void stCommand(const char* line);
void xboardTimeCommand(const char* line);
// The next move's share of the time and its hard limit, in milliseconds,
// after movesMade of the engine's own moves.
void xboardMoveBudget(int movesMade, double* shareMs, double* limitMs);
// Sets moveTimeBudget and moveTimeLimitMs for the engine's next search.
void prepareXboardClock();
