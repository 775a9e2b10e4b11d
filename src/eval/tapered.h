// The strong profile's evaluation: every term a middlegame and an endgame
// value (eval/weights.h), blended by the material left (the phase), with
// the pawn structure (eval/pawns.h), the safety of the kings, the pieces'
// files, ranks, outposts and mobility, threats, and in the endgame the scale
// of what can be won and the drive of a bare king to the edge. White
// positive, like the classic evaluation (eval/evaluate.h), which the console
// keeps.
#pragma once

#include <cstdint>

#include "eval/pawns.h"
#include "eval/weights.h"

// The phase of a position: 24 with all pieces on the board, 0 with pawns and
// kings alone (a knight or bishop 1, a rook 2, a queen 4; held at 24).
constexpr int FULL_PHASE = 24;
int gamePhase(const uint64_t* board);

// The full score of the position; side is the side to move (the tempo), and
// in check (inCheck) a mate is tested, scored by the distance of ply from the
// game's ply, as the classic evaluation does. The pawn structure comes from
// the table (a search thread's own).
int evaluateTapered(uint64_t* board, uint64_t* pieces, int side, int inCheck, int ply, PawnTable& pawns);

// What the tuner needs of one position: each term's number for White less
// Black's, the phase, and the endgame's scale (of 64); the score is then
// (mg * phase + eg * (24 - phase)) / 24 * scale / 64 over the weights, where
// the endgame's drive of a bare king is left out (the tuner's positions hold
// no such endings). Quiet positions only: no mate test.
struct EvalTrace {
    int16_t counts[TERM_COUNT];
    int phase;
    int scale;
};
void traceEvaluation(const uint64_t* board, int side, EvalTrace& trace);
// The full scale, of 64.
constexpr int FULL_SCALE = 64;
