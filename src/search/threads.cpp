#include "search/threads.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "board/movegen.h"
#include "eval/pawns.h"
#include "search/accumulators.h"
#include "search/ordering.h"
#include "search/pv.h"
#include "search/search.h"

namespace {

// One helper's search: its copy of the root, what it has counted, its thread.
// Written by the main search before the thread starts; while it runs, only
// the count (and the iterations it finishes, below) are shared.
struct HelperJob {
    Board board;
    PieceMap pieces;
    int side = 0, maxDepth = 0, extraDepth = 0, count = 0;
    int number = 0;  // 1 for the first helper
    Move previousMove = 0, first = 0;
    Move list[MAX_MOVES];
    uint64_t history[HISTORY_CAPACITY];
    std::atomic<uint64_t> nodes{0};
    std::thread thread;
    OrderingState ordering;
    PrincipalVariation variation;
    PawnTable pawnTable;
    AccumulatorStack accumulators;
    FoundLine lines[MAX_SEARCH_LINES];  // of the strong profile's iteration at hand
};

// Helpers of the running search, kept (with their 64 KB histories) for the next.
std::vector<std::unique_ptr<HelperJob>> helpers;
int runningHelpers = 0;
// Set by the main search once it has ended; the helpers read it at their checkpoints.
std::atomic<bool> helpersStop{false};

// The deepest iteration a helper has finished in the running search, and
// its lines (the strong profile's).
std::mutex resultLock;
HelperResult deepestResult = {0, 0, 0, 0};
FoundLine deepestLines[MAX_SEARCH_LINES];

void publishResult(int depth, const RootIteration& it, const FoundLine* lines, int lineCount) {
    std::lock_guard<std::mutex> hold(resultLock);
    if (depth <= deepestResult.depth) return;
    deepestResult = {depth, it.bestMove, it.best, lineCount};
    for (int k = 0; k < lineCount; k++) deepestLines[k] = lines[k];
}

// Helpers of the strong profile spread over the depths: helper n skips
// every depth in blocks of 1 + (n - 1) / 2 depths, its own phase in them,
// so that at any moment some thread works a ply or two beyond the main
// search and their tables' entries reach where it has not been. With their
// own killers and history they order their moves apart as well. The last
// depth of a search to a depth is never skipped: a helper that had skipped it
// would stand idle while the main search finishes it.
bool skipsDepth(int helper, int depth) {
    const int block = 1 + (helper - 1) / 2, phase = helper - 1;
    return (depth + phase) / block % 2 != 0;
}

template <class Profile>
void runHelper(HelperJob* job) {
    helperState = {0, 0, 0, job->history, 0, &job->nodes, &job->ordering, &job->variation, &job->pawnTable,
                   &job->accumulators};
    if constexpr (Profile::STRONG) refreshOrdering(job->ordering);
    if constexpr (Profile::NETWORK_EVALUATION) refreshAccumulators(job->accumulators, job->board);
    Move first = job->first;
    int guess = 0;
    // Iterative deepening of its own: its table entries make the main
    // search's next iterations cheaper, and those of a helper a ply ahead
    // reach where the main search has not been yet.
    for (int depth = 1 + job->extraDepth; depth <= job->maxDepth; depth++) {
        if constexpr (Profile::STRONG)
            if (depth > 1 && depth < job->maxDepth && skipsDepth(job->number, depth)) continue;
        using Helper = Searcher<HelperThread, Profile>;
        RootIteration it;
        int lines = 0;
        if constexpr (Profile::STRONG) {
            // With several lines a helper searches them all, as the main
            // search does, so that the one whose iteration it takes over has them.
            if (searchLines > 1) {
                lines = strongLinesIteration<Helper>(job->board, job->pieces, job->side, depth, job->previousMove,
                                                     job->list, job->count, first, guess, &it, job->lines);
            } else {
                it = strongRootIteration<Helper>(job->board, job->pieces, job->side, depth, job->previousMove,
                                                 job->list, job->count, first, guess);
                FoundLine& line = job->lines[0];
                line.move = it.bestMove;
                line.score = it.best;
                line.length = job->variation.length[0];
                for (int i = 0; i < line.length; i++) line.line[i] = job->variation.line[0][i];
                lines = 1;
            }
        } else {
            it = searchRootIteration<Helper>(job->board, job->pieces, job->side, depth, job->previousMove, job->list,
                                             job->count, first);
        }
        if (helperState.aborted) break;
        publishResult(depth, it, job->lines, lines);
        sortMoves(job->list, job->count);
        first = it.bestMove;
        guess = it.best;
    }
    if (!helperState.aborted) helperState.counted += uint32_t(helperState.nodeCount - helperState.lastCheck);
    job->nodes.store(helperState.counted, std::memory_order_relaxed);
}

int leadDepth = 0;  // depth of the main search's iteration at hand

}  // namespace

std::atomic<uint64_t> busyMoves[1 << BUSY_TABLE_BITS];

int leadAbandoned = 0;
uint32_t leadCheckCount = UINT32_MAX;

void beginLeadIteration(int depth) {
    leadDepth = depth;
    leadAbandoned = 0;
    leadCheckCount = nodeCount < UINT32_MAX - CLOCK_CHECK_NODES ? nodeCount + CLOCK_CHECK_NODES : UINT32_MAX;
}

bool leadMustLeave() {
    if (leadAbandoned) return true;
    leadCheckCount = nodeCount < UINT32_MAX - CLOCK_CHECK_NODES ? nodeCount + CLOCK_CHECK_NODES : UINT32_MAX;
    {
        std::lock_guard<std::mutex> hold(resultLock);
        if (deepestResult.depth < leadDepth) return false;
    }
    leadAbandoned = 1;
    leadCheckCount = 0;
    return true;
}

bool helperMustEnd() {
    HelperState& h = helperState;
    if (h.aborted) return true;
    h.counted += uint32_t(h.nodeCount - h.lastCheck);
    h.lastCheck = h.nodeCount;
    h.published->store(h.counted, std::memory_order_relaxed);
    if (!helpersStop.load(std::memory_order_relaxed)) return false;
    h.aborted = 1;
    h.lastCheck = h.nodeCount - CLOCK_CHECK_NODES;  // every later node asks again
    return true;
}

int availableProcessors() {
    const unsigned processors = std::thread::hardware_concurrency();
    return processors ? int(processors) : 1;
}

template <class Profile>
void startHelpers(const uint64_t* board, const uint64_t* pieces, int side, int maxDepth, Move previousMove,
                  const Move* list, int count, Move first) {
    const int wanted = searchThreads - 1;
    while (int(helpers.size()) < wanted) helpers.push_back(std::make_unique<HelperJob>());
    helpersStop.store(false, std::memory_order_relaxed);
    deepestResult = {0, 0, 0, 0};  // no helper runs yet
    for (int i = 0; i < wanted; i++) {
        HelperJob& job = *helpers[size_t(i)];
        memcpy(job.board, board, sizeof job.board);
        memcpy(job.pieces, pieces, sizeof job.pieces);
        memcpy(job.history, GameHistory, sizeof(uint64_t) * size_t(gamePly + 1));
        memcpy(job.list, list, sizeof(Move) * size_t(count));
        job.side = side;
        job.maxDepth = maxDepth;
        // The classic profile's helpers: the first, and every other one, a
        // ply deeper; the strong profile's skip depths instead (skipsDepth).
        job.extraDepth = Profile::STRONG ? 0 : i % 2 == 0 ? 1 : 0;
        job.number = i + 1;
        job.count = count;
        job.previousMove = previousMove;
        job.first = first;
        job.nodes.store(0, std::memory_order_relaxed);
        job.thread = std::thread(runHelper<Profile>, &job);
    }
    runningHelpers = wanted;
}

template void startHelpers<ClassicProfile>(const uint64_t*, const uint64_t*, int, int, Move, const Move*, int, Move);
template void startHelpers<ClassicFrontEndProfile>(const uint64_t*, const uint64_t*, int, int, Move, const Move*, int,
                                                   Move);
template void startHelpers<StrongProfile>(const uint64_t*, const uint64_t*, int, int, Move, const Move*, int, Move);

bool deeperHelperResult(int depth, HelperResult* result, FoundLine* lines) {
    std::lock_guard<std::mutex> hold(resultLock);
    if (deepestResult.depth <= depth) return false;
    *result = deepestResult;
    for (int k = 0; k < deepestResult.lineCount; k++) lines[k] = deepestLines[k];
    return true;
}

void resetHelpers() {
    runningHelpers = 0;
    leadAbandoned = 0;
    leadCheckCount = UINT32_MAX;
}

void stopHelpers() {
    helpersStop.store(true, std::memory_order_relaxed);
    for (int i = 0; i < runningHelpers; i++) helpers[size_t(i)]->thread.join();
}

uint64_t helperNodeCount() {
    uint64_t nodes = 0;
    for (int i = 0; i < runningHelpers; i++) nodes += helpers[size_t(i)]->nodes.load(std::memory_order_relaxed);
    return nodes;
}

uint64_t searchNodeTotal() { return nodeCount + helperNodeCount(); }
