#include "search/limits.h"

#include <atomic>
#include <chrono>

#include "search/profile.h"
#include "search/report.h"

double moveTimeBudget = 0.0;
int moveTimeLimitMs = NO_TIME_LIMIT;
int bookEnabled = 1;
double nodeLimit = 0.0;
Move searchMovesOnly[MAX_MOVES];
int searchMovesCount = 0;
int searchThreads = 1;
int searchLines = 1;
int mateSearchMoves = 0;
int rootQuietPlies = 0;
int searchSelDepth = 0;
SearchProfile searchProfile = CLASSIC_SEARCH;
bool clockDecides = false;
bool moveTimeWhole = false;
bool searchPlansTime = false;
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
bool searchMayEnd = true;
SearchProgress searchProgress = {0, 0, 0, 0};

namespace {

bool searchHasDeadline = false;
int searchDeadlineMs = 0;
// When the clock decides: the clock reading by which the running search
// should have ended (its share of the time), and whether that is the move's
// whole time; none for a search without end.
bool searchHasShare = false;
int searchShareEndMs = 0;
bool searchShareWhole = false;
// A search that plans its time: where its share is counted from, how long
// it is, and the scale the root has set on it.
int searchShareFromMs = 0;
int searchShareMs = 0;
double searchShareScale = 1.0;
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

namespace {

// The clock's end of a search that begins (or is given its clock) at fromMs:
// its share when the clock decides, else the hard limit alone.
void setDeadline(int fromMs, double seconds, int limitMs) {
    searchHasDeadline = limitMs != NO_TIME_LIMIT;
    searchDeadlineMs = fromMs + limitMs;
    searchHasShare = clockDecides && seconds < ENDLESS_SECONDS;
    searchShareWhole = moveTimeWhole;
    if (!searchHasShare) return;
    const double shareMs = seconds * 1000.0;
    const int share = shareMs < 0 ? 0 : shareMs > INT32_MAX / 2 ? INT32_MAX / 2 : int(shareMs);
    searchShareEndMs = fromMs + share;
    searchShareMs = share;
    // A search that plans its time ends by its hard limit only, and counts
    // its share from its own start: thinking on the opponent's time before
    // its clock came has spent part of it.
    if (searchPlansTime && !searchShareWhole) {
        searchShareFromMs = searchStartMs;
        searchShareScale = 1.0;
        if (searchHasDeadline) return;
    }
    if (!searchHasDeadline || searchShareEndMs < searchDeadlineMs) {
        searchHasDeadline = true;
        searchDeadlineMs = searchShareEndMs;
    }
}

}  // namespace

void armCheckpoints(int limitMs) {
    setDeadline(searchStartMs, moveTimeBudget, limitMs);
    searchHasCheckpoints = searchHasDeadline || searchStoppable;
    searchEnded = false;
    searchMayEnd = !clockDecides;
    clockCheckCount = searchHasCheckpoints ? CLOCK_CHECK_NODES : UINT32_MAX;
}

void disarmCheckpoints() {
    searchHasDeadline = searchHasCheckpoints = searchHasShare = false;
    searchEnded = false;
    searchMayEnd = true;
    clockCheckCount = UINT32_MAX;
}

void firstIterationFinished() { searchMayEnd = true; }

bool iterationFits() {
    if (!clockDecides) return nodeBudget > nodeCount + 2 * elapsedSeconds * npsEstimate;
    if (!searchMayEnd || !searchHasShare || searchShareWhole) return true;
    const int now = clockMs();
    if (searchPlansTime) return now - searchShareFromMs < PLANNED_ITERATION_START * searchShareScale * searchShareMs;
    return now + 2 * (now - searchStartMs) < searchShareEndMs;
}

void scaleTimeShare(double scale) { searchShareScale = scale; }

bool searchMustEnd() {
    if (!searchHasCheckpoints) {
        clockCheckCount = UINT32_MAX;
        return false;
    }
    if (!searchEnded) checkpointListener();
    // The clock is read only for a deadline, and only while no stop is asked
    // for; nothing ends the first iteration when the clock decides, unless it
    // runs on past any real position's (a set-up of thirty queens can).
    const bool firstIteration = !searchMayEnd && nodeCount < FIRST_ITERATION_NODES;
    if (!searchEnded && (firstIteration || (!stopRequested() && !(searchHasDeadline && clockMs() >= searchDeadlineMs)))) {
        clockCheckCount = nodeCount < UINT32_MAX - CLOCK_CHECK_NODES ? nodeCount + CLOCK_CHECK_NODES : UINT32_MAX;
        return false;
    }
    searchEnded = true;
    clockCheckCount = 0;
    return true;
}

void restartSearchClock(double seconds, int limitMs) {
    if (!clockDecides) {
        const double budget = nodeBudgetFor(seconds, npsEstimate) + nodeCount;
        nodeBudget = budget < MAX_NODE_BUDGET ? budget : MAX_NODE_BUDGET;
    }
    // The search keeps its own start: its speed and the cost of its next
    // iteration are those of all its nodes and all its time. Only the
    // deadline and the share count from now.
    setDeadline(clockMs(), seconds, limitMs);
    searchHasCheckpoints = searchHasDeadline || searchStoppable;
    searchEnded = false;
    // The next checkpoint comes as soon as it would have.
    clockCheckCount = nodeCount < UINT32_MAX - CLOCK_CHECK_NODES ? nodeCount + CLOCK_CHECK_NODES : UINT32_MAX;
}

void resetSearchState() {
    moveTimeBudget = 0.0;
    moveTimeLimitMs = NO_TIME_LIMIT;
    bookEnabled = 1;
    nodeLimit = 0.0;
    searchMovesCount = 0;
    searchThreads = 1;
    searchLines = 1;
    mateSearchMoves = 0;
    searchSelDepth = 0;
    searchProfile = CLASSIC_SEARCH;
    clockDecides = moveTimeWhole = searchPlansTime = false;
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
