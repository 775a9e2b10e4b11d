// The weights of the strong profile's evaluation (eval/tapered.h): every
// term a middlegame and an endgame value, in hundredths of a pawn. One flat
// array, each term at its index below, so that the tuner (tools/tune_eval)
// can fit them all at once; weights.cpp holds the fitted values.
#pragma once

#include <cstdint>

struct PhasedWeight {
    int16_t mg, eg;
};

// The terms, each the first index of its block of weights. A piece-square
// block holds 32 entries: ranks from the owner's side (0 is its home rank),
// files a to d (e to h mirror them), entry rank * 4 + file.
enum EvalTerm {
    MATERIAL = 0,                  // by piece code PAWN..QUEEN, at MATERIAL + piece - PAWN
    PIECE_SQUARE = MATERIAL + 5,   // 32 a piece, PAWN..KING
    MOBILITY = PIECE_SQUARE + 6 * 32,  // a square reached, KNIGHT..QUEEN
    PASSED_PAWN = MOBILITY + 4,    // by the pawn's rank from its side, 8
    PASSED_FREE = PASSED_PAWN + 8,  // the squares before it empty, by rank
    PASSED_SUPPORTED = PASSED_FREE + 8,  // defended by a pawn, by rank
    PASSED_KINGS = PASSED_SUPPORTED + 8,  // the kings' distances to its way, by rank
    DOUBLED_PAWN = PASSED_KINGS + 8,
    ISOLATED_PAWN,
    BACKWARD_PAWN,
    CANDIDATE_PAWN = BACKWARD_PAWN + 1,  // by rank, 8
    KING_SHIELD = CANDIDATE_PAWN + 8,    // own pawns before the king
    KING_OPEN_FILE,                      // files at the king without an own pawn
    KING_ATTACK,                         // squares by the king attacked, by KNIGHT..QUEEN
    ROOK_OPEN_FILE = KING_ATTACK + 4,
    ROOK_HALF_OPEN_FILE,
    ROOK_SEVENTH,
    BISHOP_PAIR,
    KNIGHT_OUTPOST,
    BISHOP_OUTPOST,
    PAWN_THREAT,   // a piece attacked by an enemy pawn
    HANGING,       // a piece attacked and not defended
    TEMPO,         // the side to move's
    TERM_COUNT
};

extern PhasedWeight evalWeights[TERM_COUNT];

// Groups of terms a build can leave out, to measure what each is worth in
// games (docs/strength.md): -DTARNOK_EVAL_WITHOUT=MASK, the sum of the groups.
// The terms' weights start at 0 (ONE_PHASE: each term's two values at their
// mean); ENDGAME_SCALE leaves out the scale of what cannot be won and the
// drive of a bare king.
enum EvalGroup {
    PAWN_TERMS = 1,     // passed pawns, doubled, isolated, backward, candidates
    KING_TERMS = 2,     // shield, open files, attacks around the king
    PIECE_TERMS = 4,    // rooks' files and seventh rank, bishop pair, outposts
    THREAT_TERMS = 8,   // pawn threats, hanging pieces
    ONE_PHASE = 16,     // no endgame values of their own
    ENDGAME_SCALE = 32,
};
#ifndef TARNOK_EVAL_WITHOUT
#define TARNOK_EVAL_WITHOUT 0
#endif
constexpr bool evalHas(int group) { return (TARNOK_EVAL_WITHOUT & group) == 0; }

// A term's name, for the tuner's output.
const char* termName(int term);
