// The evaluation as a search of each profile calls it: the classic one
// (eval/evaluate.h), or, under the strong profile, the evaluation network
// (eval/network) over the thread's own accumulators, or in a build without
// the network the tapered evaluation (eval/tapered.h) with the thread's own
// table of pawn structures.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "board/movegen.h"
#include "eval/evaluate.h"
#include "eval/network/forward.h"
#include "eval/tapered.h"
#include "search/accumulators.h"
#include "search/threads.h"

// The main search's pawn structures and accumulators (also the one-thread search's).
extern PawnTable mainPawnTable;
extern AccumulatorStack mainAccumulators;

template <class Search>
inline PawnTable& threadPawnTable() {
    if constexpr (Search::IS_MAIN) return mainPawnTable;
    else return *helperState.pawnTable;
}

template <class Search>
inline AccumulatorStack& threadAccumulators() {
    if constexpr (Search::IS_MAIN) return mainAccumulators;
    else return *helperState.accumulators;
}

// The network's score is held well inside the mate scores: a position it
// judges won beyond this is still no mate.
constexpr int NETWORK_SCORE_LIMIT = 20000;

// A node of the strong profile, ply plies into the game, reached by
// previousMove (0: a null move) of the side not to move.
template <class Search>
inline void enterNode(int ply, Move previousMove, int side) {
    if constexpr (Search::NETWORK_EVALUATION) enterPly(threadAccumulators<Search>(), ply - gamePly, previousMove, side ^ 1);
}

// The full score of the position, White positive.
template <class Search>
inline int evaluateFor(uint64_t* board, uint64_t* pieces, int side, int inCheck, int ply) {
    if constexpr (Search::NETWORK_EVALUATION) {
        // The previous move is taken as 0: a check that only en passant answers counts as mate.
        if (inCheck && !hasLegalMove(board, pieces, side, 0))
            return matedScore(side, ply - gamePly);
        const Accumulator& accumulator = accumulatorAt(threadAccumulators<Search>(), ply - gamePly);
#ifdef TARNOK_CHECK_ACCUMULATORS
        // The sanitizer build checks every accumulator the search kept
        // against one made from its board.
        if (!accumulatorOfBoard(accumulator, board)) {
            fprintf(stderr, "accumulator %d plies from the root differs from its board's\n", ply - gamePly);
            abort();
        }
#endif
        int s = evaluateNetwork(accumulator, board, side);
        s = s > NETWORK_SCORE_LIMIT ? NETWORK_SCORE_LIMIT : s < -NETWORK_SCORE_LIMIT ? -NETWORK_SCORE_LIMIT : s;
        return side == WHITE ? s : -s;
    } else if constexpr (Search::TAPERED_EVALUATION) {
        return evaluateTapered(board, pieces, side, inCheck, ply, threadPawnTable<Search>());
    } else {
        return evaluate(board, pieces, side, inCheck, ply);
    }
}
