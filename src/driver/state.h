// Engine-wide state: one game, one engine per process.
#pragma once

#include <cstdint>

#include "board/types.h"

// Keys of the game positions and of the search's lines, indexed by ply.
// The search never goes more than MAX_SEARCH_PLY plies beyond the game
// position, and the driver keeps gamePly at or below GAME_PLY_LIMIT, so every
// index stays inside the array.
constexpr int HISTORY_CAPACITY = 8192;
constexpr int MAX_SEARCH_PLY = 256;
constexpr int GAME_PLY_LIMIT = HISTORY_CAPACITY - MAX_SEARCH_PLY - 1;

extern Board gameBoard;
extern PieceMap gamePieces;
extern uint64_t GameHistory[HISTORY_CAPACITY];

extern int sideToMove;
extern int gamePly;
extern Move lastMove;
extern int searchDepth;
extern int memoryMB;
extern int bookEnabled;
extern int xboardMode;
extern int forceMode;
extern int engineReplied;
extern int lastScore;
extern uint32_t nodeCount;
extern int searchStartMs;
extern int searchEndMs;
extern double elapsedSeconds;
extern double npsEstimate;
extern double measuredNps;
extern double moveTimeBudget;
extern double nodeBudget;
// Hard limit in milliseconds the clock sets for the next search, which
// consumes it; NO_TIME_LIMIT when the node budget alone ends it.
constexpr int NO_TIME_LIMIT = -1;
extern int moveTimeLimitMs;
extern int searchAborted;
extern int movesPerPeriod;
extern int baseMinutes;
extern int baseSeconds;
extern int movesInPeriod;
extern int engineTimeCs;
extern char levelTimeText[128];

// Milliseconds since the process started.
int clockMs();
