#include "search/limits.h"

#include <atomic>
#include <chrono>

#include "search/report.h"

double moveTimeBudget = 0.0;
int moveTimeLimitMs = NO_TIME_LIMIT;
int bookEnabled = 1;
double nodeLimit = 0.0;
Move searchMovesOnly[MAX_MOVES];
int searchMovesCount = 0;
double npsEstimate = 100000.0;
double measuredNps = 0.0;
uint32_t nodeCount = 0;
double nodeBudget = 100000000.0;
int searchAborted = 0;
int searchStartMs = 0;
int searchEndMs = 0;
double elapsedSeconds = 0.0;
int lastScore = 0;

bool searchHasCheckpoints = false;
uint32_t clockCheckCount = UINT32_MAX;
bool searchStoppable = false;
SearchProgress searchProgress = {0, 0, 0, 0};

namespace {

bool searchHasDeadline = false;
int searchDeadlineMs = 0;
bool searchEnded = false;  // a checkpoint has ended the search
// Written by whichever thread reads the front end's input, read by the search.
std::atomic<bool> stopRequest{false};

void listenToNothing() {}

}  // namespace

void (*checkpointListener)() = listenToNothing;

int clockMs() {
    static const auto start = std::chrono::steady_clock::now();
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

double nodeBudgetFor(double seconds, double nodesPerSecond) {
    const double nodes = seconds * nodesPerSecond;
    return nodes < MAX_NODE_BUDGET ? nodes : MAX_NODE_BUDGET;
}

void requestStop() { stopRequest.store(true, std::memory_order_relaxed); }
void clearStopRequest() { stopRequest.store(false, std::memory_order_relaxed); }
bool stopRequested() { return stopRequest.load(std::memory_order_relaxed); }

void armCheckpoints(int limitMs) {
    searchHasDeadline = limitMs != NO_TIME_LIMIT;
    searchDeadlineMs = searchStartMs + limitMs;
    searchHasCheckpoints = searchHasDeadline || searchStoppable;
    searchEnded = false;
    clockCheckCount = searchHasCheckpoints ? CLOCK_CHECK_NODES : UINT32_MAX;
}

void disarmCheckpoints() {
    searchHasDeadline = searchHasCheckpoints = false;
    searchEnded = false;
    clockCheckCount = UINT32_MAX;
}

bool searchMustEnd() {
    if (!searchHasCheckpoints) {
        clockCheckCount = UINT32_MAX;
        return false;
    }
    if (!searchEnded) checkpointListener();
    // The clock is read only for a deadline, and only while no stop is asked for.
    if (!searchEnded && !stopRequested() && !(searchHasDeadline && clockMs() >= searchDeadlineMs)) {
        clockCheckCount = nodeCount < UINT32_MAX - CLOCK_CHECK_NODES ? nodeCount + CLOCK_CHECK_NODES : UINT32_MAX;
        return false;
    }
    searchEnded = true;
    clockCheckCount = 0;
    return true;
}

void restartSearchClock(double seconds, int limitMs) {
    const double budget = nodeBudgetFor(seconds, npsEstimate) + nodeCount;
    nodeBudget = budget < MAX_NODE_BUDGET ? budget : MAX_NODE_BUDGET;
    // The search keeps its own start: its speed and the cost of its next
    // iteration are those of all its nodes and all its time. Only the
    // deadline counts from now.
    armCheckpoints(limitMs);
    searchDeadlineMs = clockMs() + limitMs;
    // The next checkpoint comes as soon as it would have.
    clockCheckCount = nodeCount < UINT32_MAX - CLOCK_CHECK_NODES ? nodeCount + CLOCK_CHECK_NODES : UINT32_MAX;
}

void resetSearchState() {
    moveTimeBudget = 0.0;
    moveTimeLimitMs = NO_TIME_LIMIT;
    bookEnabled = 1;
    nodeLimit = 0.0;
    searchMovesCount = 0;
    npsEstimate = 100000.0;
    measuredNps = 0.0;
    nodeCount = 0;
    nodeBudget = 100000000.0;
    searchAborted = 0;
    searchStartMs = searchEndMs = 0;
    elapsedSeconds = 0.0;
    lastScore = 0;
    searchStoppable = false;
    searchDeadlineMs = 0;
    disarmCheckpoints();
    clearStopRequest();
    searchReport = &SilentReport;
    checkpointListener = listenToNothing;
    searchProgress = {0, 0, 0, 0};
}
