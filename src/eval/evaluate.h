// Static evaluation, White positive: piece terms, mobility, pawn-count terms
// and a penalty for every piece the opponent can legally capture.
#pragma once

#include "board/types.h"

constexpr int MATE_SCORE = 30000;
// Scores this close to MATE_SCORE are mates, the distance in plies below it.
constexpr int MATE_SCORE_FLOOR = 29000;

// The score, White positive, of side mated distance plies from the root.
inline int matedScore(int side, int distance) { return side == WHITE ? distance - MATE_SCORE : MATE_SCORE - distance; }

// The moves to the mate a score stands for, positive when the side to move
// mates, negative when it is mated; 0 for a score that is no mate.
inline int mateMoves(int score) {
    const int magnitude = score < 0 ? -score : score;
    if (magnitude < MATE_SCORE_FLOOR || magnitude > MATE_SCORE) return 0;
    const int moves = (MATE_SCORE - magnitude + 1) / 2;
    return score > 0 ? moves : -moves;
}

// Full score of the position. inCheck says whether side is in check; only then
// is mate tested. ply is the game ply of the position, for the mate distance.
int evaluate(uint64_t* board, uint64_t* pieces, int side, int inCheck, int ply);
