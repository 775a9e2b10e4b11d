/*
 * Gives the engine's one set of globals its storage and starting values, and provides the
 * millisecond clock that searches are timed with.
 */
#include "driver/state.h"

#include <chrono>

Board gameBoard;
PieceMap gamePieces;
uint64_t GameHistory[HISTORY_CAPACITY];

int sideToMove = WHITE;
int gamePly = 0;
Move lastMove = 0;
int searchDepth = 96;
int memoryMB = 64;
int bookEnabled = 1;
int xboardMode = 0;
int forceMode = 0;
int engineReplied = 0;
int lastScore = 0;
uint32_t nodeCount = 0;
int searchStartMs = 0;
int searchEndMs = 0;
double elapsedSeconds = 0.0;
double npsEstimate = 100000.0;
double measuredNps = 0.0;
double moveTimeBudget = 0.0;
double nodeBudget = 100000000.0;
int moveTimeLimitMs = NO_TIME_LIMIT;
int searchAborted = 0;
int movesPerPeriod = 0;
int baseMinutes = 0;
int baseSeconds = 0;
int movesInPeriod = 0;
int engineTimeCs = 0;
char levelTimeText[128];

// The starting point is fixed by the first call, which therefore returns about 0. steady_clock
// ignores changes of the system time, so differences between readings hold.
int clockMs() {
    static const auto start = std::chrono::steady_clock::now();
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}
