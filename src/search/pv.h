// The strong profile's principal variation, collected as it searches: each
// node of the main line keeps the line below it, from the node's move to the
// end, so that the root ends an iteration with the whole line its score
// stands for (a triangle of lines, one row a distance from the root). Each
// thread has its own.
#pragma once

#include "board/types.h"
#include "search/threads.h"

// Lines are kept to this many plies; a node farther from the root keeps none.
constexpr int PV_PLIES = 96;

struct PrincipalVariation {
    Move line[PV_PLIES + 1][PV_PLIES + 1];
    int length[PV_PLIES + 2];
};

extern PrincipalVariation mainVariation;

// One line of an iteration with several (searchLines): its root move, its
// score, and the line that score stands for, from the move on.
struct FoundLine {
    Move move;
    int16_t score;
    int length;
    Move line[PV_PLIES + 1];
};

template <class Search>
inline PrincipalVariation& threadVariation() {
    if constexpr (Search::IS_MAIN) return mainVariation;
    else return *helperState.variation;
}

// The node at distance has found its best move so far: its line is that
// move and the line of the child it leads to.
inline void extendLine(PrincipalVariation& pv, int distance, Move m) {
    if (distance >= PV_PLIES) return;
    Move* line = pv.line[distance];
    const Move* below = pv.line[distance + 1];
    const int belowLength = pv.length[distance + 1];
    line[0] = m;
    for (int i = 0; i < belowLength; i++) line[i + 1] = below[i];
    pv.length[distance] = belowLength + 1;
}
