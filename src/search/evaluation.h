// The evaluation as a search of each profile calls it: the classic one
// (eval/evaluate.h), or, under the strong profile, the tapered one
// (eval/tapered.h) with the thread's own table of pawn structures.
#pragma once

#include "eval/evaluate.h"
#include "eval/tapered.h"
#include "search/threads.h"

// The main search's pawn structures (also the one-thread search's).
extern PawnTable mainPawnTable;

template <class Search>
inline PawnTable& threadPawnTable() {
    if constexpr (Search::IS_MAIN) return mainPawnTable;
    else return *helperState.pawnTable;
}

// The full score of the position, White positive.
template <class Search>
inline int evaluateFor(uint64_t* board, uint64_t* pieces, int side, int inCheck, int ply) {
    if constexpr (Search::TAPERED_EVALUATION)
        return evaluateTapered(board, pieces, side, inCheck, ply, threadPawnTable<Search>());
    else
        return evaluate(board, pieces, side, inCheck, ply);
}
