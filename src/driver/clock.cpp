#include "driver/clock.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "driver/state.h"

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

double nodeBudgetFor(double seconds, double nodesPerSecond) {
    const double nodes = seconds * nodesPerSecond;
    return nodes < MAX_NODE_BUDGET ? nodes : MAX_NODE_BUDGET;
}
