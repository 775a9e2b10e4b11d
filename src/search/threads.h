// The search's threads: one main search, and with searchThreads above one,
// helpers that search the same root on their own copies of the position and
// share the transposition table with it (results one thread finds spare the
// others the work). The main search alone decides the move, reads the clock
// and the stop request and reports; the helpers stop when it has ended.
//
// Why three kinds of thread and not one search object passed to every node:
// the one-thread search is the engine's every search in the console and the
// default everywhere, and every instruction of a node counts. Its state stays
// in the globals of search/limits.h and board/game.h, where a node reaches it
// as an address in the program; thread_local storage read in every node cost
// 0.8% more instructions, and a pointer passed down every call costs a
// register in every frame. The search's functions are therefore templates of
// the thread they run on, and the one-thread search compiles to the code it
// had before threads (the same instruction count, within 0.01%):
// - SoleThread: the one-thread search (the table read and written in place);
// - LeadThread: the main search while helpers run (the same globals, the
//   table read and written with the checks that threads sharing it need);
// - HelperThread: a helper (its state in thread_local storage, below: the
//   cost falls on the helpers alone).
// The main search's move is the one played: the helpers' work reaches it
// through the table, and through a deeper iteration a helper has finished,
// which the main search takes over between its own iterations.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/game.h"
#include "search/limits.h"

struct SoleThread {
    static constexpr bool IS_MAIN = true, SHARES_TABLE = false;
};
struct LeadThread {
    static constexpr bool IS_MAIN = true, SHARES_TABLE = true;
};
struct HelperThread {
    static constexpr bool IS_MAIN = false, SHARES_TABLE = true;
};

struct OrderingState;        // search/ordering.h
struct PrincipalVariation;   // search/pv.h
struct PawnTable;            // eval/pawns.h
struct FoundLine;            // search/pv.h
struct AccumulatorStack;     // search/accumulators.h

// A helper's own part of what the globals hold for the main search.
struct HelperState {
    uint32_t nodeCount;
    uint32_t lastCheck;  // node count at the last checkpoint
    int aborted;
    uint64_t* history;  // its own copy of GameHistory
    uint64_t counted;   // nodes up to the last checkpoint, for the sum the main search reports
    std::atomic<uint64_t>* published;  // where the main search reads that sum
    OrderingState* ordering;           // the strong profile's killers and history
    PrincipalVariation* variation;     // and its line
    PawnTable* pawnTable;              // and its pawn structures
    AccumulatorStack* accumulators;    // and its network's first layer along its line
};
inline thread_local HelperState helperState = {0, 0, 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr};

// At a helper's checkpoint: publishes its node count, and true once the main
// search has ended (and from then on).
bool helperMustEnd();

// The main search beside helpers gives up the iteration at hand once a helper
// has finished one as deep (it takes that one's result instead): it looks
// every CLOCK_CHECK_NODES nodes, from leadCheckCount on. Once given up, every
// node returns at once, as after a cut-off, until the next iteration begins.
extern int leadAbandoned;
extern uint32_t leadCheckCount;
// Arms the look for an iteration of this depth.
void beginLeadIteration(int depth);
// At the look: true once the iteration is given up (and from then on).
bool leadMustLeave();

// The running search's counter, abort flag and history, of the thread it runs on.
template <class Thread>
inline uint32_t& threadNodeCount() {
    if constexpr (Thread::IS_MAIN) return nodeCount;
    else return helperState.nodeCount;
}
template <class Thread>
inline int threadAborted() {
    if constexpr (!Thread::IS_MAIN) return helperState.aborted;
    else if constexpr (Thread::SHARES_TABLE) return searchAborted | leadAbandoned;
    else return searchAborted;
}
template <class Thread>
inline uint64_t* threadHistory() {
    if constexpr (Thread::IS_MAIN) return GameHistory;
    else return helperState.history;
}

// budgetSpent of the thread: a helper has no budget of its own, only its
// checkpoints every CLOCK_CHECK_NODES nodes, where it learns that the main
// search has ended. Once aborted, the count stays CLOCK_CHECK_NODES past the
// last checkpoint, so that every later node asks again and returns at once.
template <class Thread>
inline bool threadBudgetSpent() {
    if constexpr (Thread::IS_MAIN) {
        if (Thread::SHARES_TABLE && nodeCount >= leadCheckCount && leadMustLeave()) return true;
        return budgetSpent();
    } else {
        if (uint32_t(helperState.nodeCount - helperState.lastCheck) < CLOCK_CHECK_NODES) return false;
        return helperMustEnd();
    }
}

// The checkpoint of the uncounted shallow searches for move ordering.
template <class Thread>
inline bool threadCheckpoint() {
    if constexpr (Thread::IS_MAIN) return searchHasCheckpoints && searchMustEnd();
    else return helperMustEnd();
}

// The moves some thread is searching at a node of the strong profile, by a
// tag of the node's key and the move: another thread that comes to the same
// move of the same node defers it to the end of its own list, so that the
// threads spread over the tree instead of searching one subtree side by side.
// A small table without locks; a tag seen or missed by a race costs nothing
// but the sharing it would have given.
constexpr int BUSY_TABLE_BITS = 15;
extern std::atomic<uint64_t> busyMoves[1 << BUSY_TABLE_BITS];
inline uint64_t busyTag(uint64_t key, Move m) { return (key ^ ((m & 0x3fffffffull) * 0x9e3779b97f4a7c15ull)) | 1; }
inline std::atomic<uint64_t>& busySlot(uint64_t tag) { return busyMoves[tag >> (64 - BUSY_TABLE_BITS)]; }
inline bool busyElsewhere(uint64_t tag) { return busySlot(tag).load(std::memory_order_relaxed) == tag; }
inline void markBusy(uint64_t tag) { busySlot(tag).store(tag, std::memory_order_relaxed); }
inline void clearBusy(uint64_t tag) {
    uint64_t expected = tag;
    busySlot(tag).compare_exchange_strong(expected, 0, std::memory_order_relaxed);
}

// The processors the machine has: the most threads a front end offers.
int availableProcessors();

// Starts searchThreads - 1 helpers on copies of the root position (board,
// pieces, the game history up to gamePly) with the root's move list and the
// move to try first; every other helper, the first among them, searches each
// iteration one ply deeper than the main search would. Called by the main
// search after its set-up; the helpers search under its profile (search/profile.h).
template <class Profile>
void startHelpers(const uint64_t* board, const uint64_t* pieces, int side, int maxDepth, Move previousMove,
                  const Move* list, int count, Move first);
// A finished iteration of a helper: its depth, best move (a word of the
// root's list) and score; how many lines it found (the strong profile's:
// one, or those of a search of several lines, searchLines), 0 without them.
struct HelperResult {
    int depth;
    Move move;
    int16_t score;
    int lineCount;
};
// The deepest iteration a helper has finished, when it is deeper than depth;
// its lines (the strong profile's, best first) are copied to lines, which
// has room for MAX_SEARCH_LINES.
bool deeperHelperResult(int depth, HelperResult* result, FoundLine* lines);
// Tells the helpers that the main search has ended and waits for them.
void stopHelpers();
// No helpers counted: a search without them begins, or a freshly started engine.
void resetHelpers();
// Nodes the running helpers have counted up to their last checkpoints (0 without helpers).
uint64_t helperNodeCount();
// The node count of the running or last search over all its threads.
uint64_t searchNodeTotal();
