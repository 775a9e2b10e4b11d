// Static evaluation, White positive: piece terms, mobility, pawn-count terms
// and a penalty for every piece the opponent can legally capture.
#pragma once

#include "board/types.h"

constexpr int MATE_SCORE = 30000;

// Full score of the position. inCheck says whether side is in check; only then
// is mate tested. ply is the game ply of the position, for the mate distance.
int evaluate(uint64_t* board, uint64_t* pieces, int side, int inCheck, int ply);
