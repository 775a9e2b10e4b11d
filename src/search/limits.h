// What a search may spend, what it leaves behind, and how it is ended early.
// A front end sets the limits before it calls rootSearch and reads the
// results after it; the search itself reads no command and prints nothing.
#pragma once

#include <cstdint>

#include "board/types.h"

// Milliseconds since the process started.
int clockMs();

// ---------------------------------------------------------------------------
// Limits, set before a search.

extern double moveTimeBudget;  // seconds the next search may spend (see clockDecides)
// Hard limit in milliseconds for the next search, which consumes it;
// NO_TIME_LIMIT when the node budget alone ends it.
constexpr int NO_TIME_LIMIT = -1;
extern int moveTimeLimitMs;
extern int bookEnabled;  // the root may answer from the opening book
// A front end that counts a search in nodes: at most this many (0: no such limit).
extern double nodeLimit;
// A front end that names the root moves to choose from: those of the list
// that are legal (none listed, or none of them legal: every move).
extern Move searchMovesOnly[MAX_MOVES];
extern int searchMovesCount;
// Threads the next search runs on (search/threads.h); 1, the main search
// alone, unless a front end sets more.
extern int searchThreads;
// Lines the strong profile's root reports at each iteration (MultiPV), best
// first: the best, then the best of the other moves, and so on; 1 unless a
// front end sets more. The move played is the first line's.
constexpr int MAX_SEARCH_LINES = 32;
extern int searchLines;
// A mate search (UCI's go mate): the search ends as soon as an iteration has
// found a mate in at most this many moves; 0 for any other search.
extern int mateSearchMoves;
// Plies since the last capture or pawn move at the root (the game's count,
// set before each search): the strong profile scores a line that reaches a
// hundred of them a draw, as the fifty-move rule will.
extern int rootQuietPlies;
constexpr int DRAWN_QUIET_PLIES = 100;
// The farthest from the root the strong profile's main search has gone
// (a front end's seldepth).
extern int searchSelDepth;

// How time ends a search. The console engine turns its time into a node
// budget with the speed it measured: the search ends when it has counted that
// many nodes, and begins no iteration that it expects to overrun them, and
// it reads no clock. A front end lets the clock decide instead
// (clockDecides): the search ends once moveTimeBudget seconds have passed (or
// at moveTimeLimitMs, if sooner), and begins a new iteration only while it
// may expect to finish it within them, an iteration costing about twice all
// those before it; with moveTimeWhole (a fixed time a move) the whole time is
// the move's, and iterations begin until it is up. And whatever the clock
// says, the first iteration finishes, so that the move played comes from a
// search: it takes microseconds, a few thousand nodes in any real game, and
// nothing ends it before FIRST_ITERATION_NODES (a set-up of thirty queens
// could make it run on).
extern bool clockDecides;
extern bool moveTimeWhole;
// A search that plans its time (the strong profile's, set by the root):
// when the clock decides, its share is a target, not an end. Only the hard
// limit ends an iteration; between iterations the root scales the share
// (scaleTimeShare) by how settled the search is, and begins another
// iteration only while less than PLANNED_ITERATION_START of the scaled share
// has passed since the search began (search/timeplan.h). At half the share
// the engine left a quarter of its clock unused (docs/strength.md, "The
// time plan"); at 0.8 it spends about what its peers spend.
extern bool searchPlansTime;
constexpr double PLANNED_ITERATION_START = 0.8;
void scaleTimeShare(double scale);
// A build may protect fewer (the fuzzing build: its nodes are slow).
#ifndef TARNOK_FIRST_ITERATION_NODES
#define TARNOK_FIRST_ITERATION_NODES (1 << 15)
#endif
constexpr uint32_t FIRST_ITERATION_NODES = TARNOK_FIRST_ITERATION_NODES;
// A budget this long has no end: analysis, pondering, a search by depth alone.
constexpr double ENDLESS_SECONDS = 1e9;

// Largest node budget: the node counter is 32-bit, and a budget it cannot
// reach would leave only the depth limit to end the search.
constexpr double MAX_NODE_BUDGET = 4294967295.0;

// Nodes a search may visit in seconds at the given speed.
double nodeBudgetFor(double seconds, double nodesPerSecond);

// ---------------------------------------------------------------------------
// Speed: the nodes per second that turn a time budget into a node budget.

extern double npsEstimate;  // the last search's measured speed, else measuredNps
extern double measuredNps;  // the start-up speed check's result

// ---------------------------------------------------------------------------
// The running search and what it leaves behind.

extern uint32_t nodeCount;  // nodes counted by the running search (speed check, perft: their own counts)
extern double nodeBudget;   // node limit of the running search
extern int searchAborted;   // set once the budget, the deadline or a stop request ends the search
extern int searchStartMs;   // clock when the running search began
extern int searchEndMs;     // clock at its last measurement
extern double elapsedSeconds;  // seconds of the last search up to its last measurement
extern int lastScore;  // score of the last search that searched, side to move's view

// ---------------------------------------------------------------------------
// Ending a search early: its clock checkpoints.
//
// A search may be given a hard deadline (the front-end clock gives one; the
// console engine's searches have none), and a front end that reads its input
// while the engine thinks may end a search with requestStop. Such a search
// looks at the clock and the stop request every CLOCK_CHECK_NODES counted
// nodes, and at every move of the shallow searches for move ordering, whose
// nodes are not counted; once the deadline has passed or a stop is requested
// it ends exactly as if its node budget were spent. A search with neither
// (the console engine's) has no checkpoints: it reads no clock at all.

// A build may look more often (the fuzzing build: its nodes are slow, and
// its searches should hear their input often).
#ifndef TARNOK_CLOCK_CHECK_NODES
#define TARNOK_CLOCK_CHECK_NODES 4096
#endif
constexpr uint32_t CLOCK_CHECK_NODES = TARNOK_CLOCK_CHECK_NODES;
extern bool searchHasCheckpoints;
extern uint32_t clockCheckCount;  // node count of the next checkpoint; UINT32_MAX without checkpoints

// Set by a front end whose searches a stop request may end: they then have
// checkpoints even without a deadline (where they read the request, not the
// clock). Off in the console engine.
extern bool searchStoppable;

// Asks the running search, or the next one, to end at its next checkpoint.
// Safe from any thread. The request holds until clearStopRequest: a front end
// clears it before it starts the search that the request may end.
void requestStop();
void clearStopRequest();
bool stopRequested();

// Called at every checkpoint, before the request and the clock are read: a
// front end that reads its input while the engine thinks looks at it there,
// and may ask the search to stop or give it a clock. Does nothing unless a
// front end installs its own.
extern void (*checkpointListener)();

// Gives the running search a clock from now on: the budget of seconds (on
// top of the nodes it has counted, or from now when the clock decides) and a
// hard limit from now (or NO_TIME_LIMIT). For a search that thought without
// one until now (a ponder search whose expected move has come); its speed,
// its times and the cost of its next iteration still count from its own start.
void restartSearchClock(double seconds, int limitMs);

// Where the running search stands, for a front end's status line: the
// iteration under way, the root moves searched in it of all, the move at hand.
struct SearchProgress {
    int depth;
    int movesSearched;
    int moveCount;
    Move move;
};
extern SearchProgress searchProgress;

// Arms the checkpoints of a search that began at searchStartMs, with a hard
// limit (or NO_TIME_LIMIT), the end of moveTimeBudget when the clock decides,
// and the stop request if searchStoppable.
void armCheckpoints(int limitMs);
// The root has finished its first iteration: from now on the search may end.
void firstIterationFinished();
// Whether the root may begin another iteration, by the time or the nodes left.
bool iterationFits();
// No checkpoints: the searches that do not go through the root (the speed
// check) read neither the clock nor the stop request.
void disarmCheckpoints();

// At a checkpoint: reads the stop request and, with a deadline, the clock,
// and arms the next checkpoint; true once the search must end (and from then
// on). False at once when the search has no checkpoints.
bool searchMustEnd();

// True once the node budget is spent or the search must end; marks the
// search aborted. Every node tests it first, so from then on each returns at once.
// Until the first iteration has finished (when the clock decides), and for
// at most FIRST_ITERATION_NODES, a spent node budget does not end the search
// either: it asks its checkpoints, which keep it going, at every node.
extern bool searchMayEnd;
inline bool budgetSpent() {
    if (nodeCount < clockCheckCount && double(nodeCount) < nodeBudget) return false;
    if ((double(nodeCount) < nodeBudget || (!searchMayEnd && nodeCount < FIRST_ITERATION_NODES)) && !searchMustEnd())
        return false;
    searchAborted = 1;
    return true;
}

// The search's state of a freshly started engine: every limit, result and
// speed figure at its start value, no checkpoints, no stop request, the
// silent report (search/report.h).
void resetSearchState();
