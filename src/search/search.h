// The search: root with iterative deepening, alpha-beta below it, quiescence
// at the horizon. Scores are signed 16-bit from the side to move.
#pragma once

#include <cstdint>

#include "board/game.h"
#include "board/types.h"
#include "search/limits.h"
#include "search/profile.h"
#include "search/threads.h"

constexpr int SCORE_INFINITE = 32000;
constexpr int NULL_MOVE_BETA_LIMIT = 29000;
// The table keeps depths as signed bytes; deeper iterations would wrap.
constexpr int MAX_ITERATION_DEPTH = 127;

// Each runs as the kind of search its template names, a thread and a profile
// (search/profile.h); callers outside the search use the one-thread classic search.
template <class Search = SoleClassic>
int16_t quiesce(uint64_t* board, uint64_t* pieces, int side, int depth, int ply, Move previousMove, int16_t alpha,
                int16_t beta, int countNodes);

template <class Search = SoleClassic>
int16_t alphaBeta(uint64_t* board, uint64_t* pieces, int side, int depth, int ply, Move previousMove, int16_t alpha,
                  int16_t beta, int countNodes, int allowNull);

// Best move of a shallower search of this node, to try first; 0 when none scored above alpha.
template <class Search = SoleClassic>
Move iidMove(uint64_t* board, uint64_t* pieces, int side, int depth, int ply, Move previousMove, int16_t alpha,
             int16_t beta);

// One iteration of the root at depth: the first move with the full window,
// every other entry of the list against the best score so far. Each entry's
// ordering score is overwritten with what it earned (the list is not sorted).
// After a budget cut-off the result holds what the iteration had settled
// (settled: its first move was searched to the end), else nothing.
struct RootIteration {
    int16_t best;
    Move bestMove;
    bool settled;
};
template <class Search = SoleClassic>
RootIteration searchRootIteration(uint64_t* board, uint64_t* pieces, int side, int depth, Move previousMove,
                                  Move* list, int count, Move first);
// The strong profile's iteration: from ASPIRATION_DEPTH on (search/pruning.h)
// a window around the last iteration's score (guess), widened on the side
// the score falls out of until it lies inside; the thread's line at
// distance 0 (search/pv.h) is then the best move's. A move that failed high
// stays the best found even when the wider search is cut off before it
// settles.
template <class Search>
RootIteration strongRootIteration(uint64_t* board, uint64_t* pieces, int side, int depth, Move previousMove,
                                  Move* list, int count, Move first, int guess);

// The strong profile's iteration of several lines (searchLines): the best
// line as one line would be, then each next the best of the root moves the
// lines before have not taken, with the whole window; the lines it finished
// go to lines, best first by their scores (each line's search may find more
// than the one before it found), and best is the first line's iteration. How
// many lines it finished, fewer than asked for when the search was cut off.
template <class Search>
int strongLinesIteration(uint64_t* board, uint64_t* pieces, int side, int depth, Move previousMove, Move* list,
                         int count, Move first, int guess, RootIteration* best, FoundLine* lines);

// The engine's move in the position, 0 when the side to move has none, from
// the book or by a search within the limits of search/limits.h; the search
// tells searchReport (search/report.h) its progress and leaves its score in
// lastScore.
Move rootSearch(uint64_t* board, uint64_t* pieces, int side, int maxDepth, Move previousMove);

// The lines of the last search's last finished iteration when it gave
// several (searchLines): their moves and scores, best first; how many (none
// after a search of one line).
int lastSearchLines(Move* moves, int* scores, int max);
// Reports the K-th of those lines (from 0) once more, as the one line of the
// search: the move chosen among them is the one the front end sees last.
void reportChosenLine(int k);
