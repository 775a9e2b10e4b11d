// Material and placement tables, and the per-piece score terms built on them
// that every move keeps up to date in BOARD_SCORE (makeMove), that move
// ordering reads and that the static evaluation starts from. Scores are
// hundredths of a pawn; terms are signed from White's side.
#pragma once

#include <cstdint>

#include "board/types.h"

// clang-format off
// Indexed by piece code; the colour codes 0 and 1 and EMPTY are 0.
inline constexpr int16_t MaterialValue[9] = {0, 0, 100, 400, 400, 600, 1200, 0, 0};

// One 64-entry row per piece code 0..7 (rows 0, 1 and KING are zero), element
// piece * 64 + index. Row 0 of a table is the owner's far rank, row 7 its home rank.
inline constexpr int16_t PieceSquare[8 * 64] = {
    // code 0
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // code 1
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // PAWN
      0,   0,   0,   0,   0,   0,   0,   0,
     50,  50,  50,  50,  50,  50,  50,  50,
     30,  30,  30,  30,  30,  30,  30,  30,
      5,   5,   5,  10,  10,   5,   5,   5,
      3,   3,   3,   8,   8,   3,   3,   3,
      2,   2,   2,   2,   2,   2,   2,   2,
      0,   0,   0,  -5,  -5,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,
    // KNIGHT
    -50, -40, -30, -30, -30, -30, -40, -50,
    -40, -20,   0,   0,   0,   0, -20, -40,
    -30,   0,  10,  15,  15,  10,   0, -30,
    -30,   5,  15,  20,  20,  15,   5, -30,
    -30,   0,  15,  20,  20,  15,   0, -30,
    -30,   5,  10,  15,  15,  10,   5, -30,
    -40, -20,   0,   5,   5,   0, -20, -40,
    -50, -40, -30, -30, -30, -30, -40, -50,
    // BISHOP
    -20, -10, -10, -10, -10, -10, -10, -20,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   5,   5,  10,  10,   5,   5, -10,
    -10,   0,  10,  10,  10,  10,   0, -10,
    -10,  10,  10,  10,  10,  10,  10, -10,
    -10,   5,   0,   0,   0,   0,   5, -10,
    -20, -10, -10, -10, -10, -10, -10, -20,
    // ROOK
      0,   0,   0,   0,   0,   0,   0,   0,
      5,  10,  10,  10,  10,  10,  10,   5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
      0,   0,   0,   5,   5,   0,   0,   0,
    // QUEEN (rows 4 to 6 are not symmetric)
    -20, -10, -10,  -5,  -5, -10, -10, -20,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
     -5,   0,   5,   5,   5,   5,   0,  -5,
      0,   0,   5,   5,   5,   5,   0,  -5,
    -10,   5,   5,   5,   5,   5,   0, -10,
    -10,   0,   5,   0,   0,   0,   0, -10,
    -20, -10, -10,  -5,  -5, -10, -10, -20,
    // KING
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

// Added for every piece whatever its type.
inline constexpr int16_t SquareBonus[64] = {
    0, 0,  5,  5,  5,  5, 0, 0,
    5, 0,  5,  5,  5,  5, 0, 5,
    0, 0, 10,  5,  5, 10, 0, 0,
    0, 5,  5, 10, 10,  5, 5, 0,
    0, 5,  5, 10, 10,  5, 5, 0,
    0, 0, 10,  5,  5, 10, 0, 0,
    0, 0,  5,  5,  5,  5, 0, 0,
    0, 0,  5,  5,  5,  5, 0, 0,
};

// clang-format on

// White reads the tables turned through half a turn (s ^ 63), Black as they stand.
constexpr int tableIndex(int colour, int square) { return colour == WHITE ? square ^ 63 : square; }

// Material, placement and square bonus of every piece code 0..7 on every
// square, per colour, added up once: element [colour][piece * 64 + square].
struct PieceValueTable {
    int16_t value[2][8 * 64];
};
constexpr PieceValueTable makePieceValueTable() {
    PieceValueTable t{};
    for (int colour = WHITE; colour <= BLACK; colour++)
        for (int piece = 0; piece < 8; piece++)
            for (int square = 0; square < 64; square++) {
                const int i = tableIndex(colour, square);
                t.value[colour][piece * 64 + square] =
                    int16_t(MaterialValue[piece] + PieceSquare[piece * 64 + i] + SquareBonus[i]);
            }
    return t;
}
inline constexpr PieceValueTable PieceValues = makePieceValueTable();

// Value of a piece on a square from its owner's side, without pawn penalties.
inline int pieceValueAt(int colour, int piece, int square) { return PieceValues.value[colour][piece * 64 + square]; }

// Signed contribution (White positive) of one piece, pawn penalties included:
// 10 for an own pawn directly behind, 10 for any enemy piece directly in front.
inline int pieceTerm(const uint64_t* board, int colour, int piece, int square) {
    if (piece == EMPTY) return 0;
    int v = pieceValueAt(colour, piece, square);
    if (piece != PAWN) return colour == WHITE ? v : -v;
    uint64_t up = SetMask[square] << 8, down = SetMask[square] >> 8;  // off-board steps give 0
    uint64_t ownPawns = board[colour] & board[PAWN];
    if (colour == WHITE) return v - 10 * ((ownPawns & down) != 0) - 10 * ((board[BLACK] & up) != 0);
    return -v + 10 * ((ownPawns & up) != 0) + 10 * ((board[WHITE] & down) != 0);
}
