// The engine's vocabulary: squares, colours, piece codes, the Board words,
// the packed move word and the bit helpers every board routine uses.
#pragma once

#include <cassert>
#include <cstdint>

// Squares are 0..63, a1 = 0, h1 = 7, a8 = 56; file = s & 7, rank = s >> 3.
enum Colour { WHITE = 0, BLACK = 1 };

// A piece code is also the index of its set in the Board.
enum PieceCode { PAWN = 2, KNIGHT = 3, BISHOP = 4, ROOK = 5, QUEEN = 6, KING = 7, EMPTY = 8 };

// Board layout, twelve 64-bit words:
//   0 WHITE, 1 BLACK          colour sets
//   2..7 PAWN..KING           piece-type sets of either colour
//   8 BOARD_EMPTY_SLOT        slot of the code EMPTY, always 0
//   9 BOARD_RIGHTS            castle-right bits (low 4 bits only)
//  10 BOARD_KEY               position key
//  11 BOARD_SCORE             incremental score, White's view, two's complement
enum BoardWord { BOARD_EMPTY_SLOT = 8, BOARD_RIGHTS = 9, BOARD_KEY = 10, BOARD_SCORE = 11, BOARD_WORDS = 12 };

enum CastleRight { CASTLE_WK = 1, CASTLE_WQ = 2, CASTLE_BK = 4, CASTLE_BQ = 8 };

typedef uint64_t Board[BOARD_WORDS];
typedef uint64_t PieceMap[64];  // piece code per square, EMPTY where none

// Move word:
//   bits  0- 5  from
//   bits  6-11  to
//   bits 12-17  captureSquare (== to, except en passant: the taken pawn's square)
//   bits 18-21  piece
//   bits 22-25  newPiece (piece after the move; the promotion piece)
//   bits 26-29  captured (EMPTY for a non-capture)
//   bits 30-33  castleRights before the move
//   bits 34-63  ordering score, signed 16-bit value sign-extended
// 0 is "no move": piece codes start at 2, so no real move is 0.
typedef uint64_t Move;

constexpr int MAX_MOVES = 256;
constexpr uint64_t MOVE_IDENTITY_MASK = (1ull << 30) - 1;
constexpr uint64_t MOVE_BODY_MASK = (1ull << 34) - 1;

constexpr Move packMove(uint64_t from, uint64_t to, uint64_t captureSquare, uint64_t piece, uint64_t newPiece,
                        uint64_t captured, uint64_t castleRights) {
    return from | to << 6 | captureSquare << 12 | piece << 18 | newPiece << 22 | captured << 26 | castleRights << 30;
}

inline int moveFrom(Move m) { return int(m & 63); }
inline int moveTo(Move m) { return int((m >> 6) & 63); }
inline int moveCaptureSquare(Move m) { return int((m >> 12) & 63); }
inline int movePiece(Move m) { return int((m >> 18) & 15); }
inline int moveNewPiece(Move m) { return int((m >> 22) & 15); }
inline int moveCaptured(Move m) { return int((m >> 26) & 15); }
inline int moveCastleRights(Move m) { return int((m >> 30) & 15); }

// The move with its score field replaced by score (taken as signed 16-bit).
inline Move setMoveScore(Move m, int score) { return (m & MOVE_BODY_MASK) | (uint64_t(int64_t(int16_t(score))) << 34); }
// Ordering score of a move, signed 16-bit.
inline int moveScore(Move m) { return int16_t(uint16_t(m >> 34)); }

// Same from, to, capture square, piece, new piece and captured piece.
inline bool sameMove(Move a, Move b) { return ((a ^ b) & MOVE_IDENTITY_MASK) == 0; }

// Square of the lowest set bit; the set must not be empty. A 32-bit build
// scans the two halves itself: its 64-bit scan is a library call.
inline int lowestSquare(uint64_t set) {
    assert(set);
#if UINTPTR_MAX == 0xffffffffu
    const uint32_t low = uint32_t(set);
    return low ? __builtin_ctz(low) : 32 + __builtin_ctz(uint32_t(set >> 32));
#else
    return __builtin_ctzll(set);
#endif
}
extern uint64_t SetMask[65];    // SetMask[s] = 1 << s, SetMask[64] = 0
extern uint64_t ClearMask[65];  // complement of SetMask

// Lowest set square, removed from the set. A 32-bit build clears it with the
// square's mask (set up by initSquareMasks, first thing at start-up): two
// ANDs, where the decrement is a borrow chain over both halves.
inline int popLowestSquare(uint64_t& set) {
    int s = lowestSquare(set);
#if UINTPTR_MAX == 0xffffffffu
    set &= ClearMask[s];
#else
    set &= set - 1;
#endif
    return s;
}
// Number of set bits: the processor's instruction where the build may use it,
// else the parallel count (a library call would cost more than the count).
inline int popCount(uint64_t set) {
#ifdef __POPCNT__
    return __builtin_popcountll(set);
#elif UINTPTR_MAX == 0xffffffffu
    // The same count on the two 32-bit halves, in the 32-bit build's own words.
    uint32_t low = uint32_t(set), high = uint32_t(set >> 32);
    low = low - ((low >> 1) & 0x55555555u);
    high = high - ((high >> 1) & 0x55555555u);
    low = (low & 0x33333333u) + ((low >> 2) & 0x33333333u);
    high = (high & 0x33333333u) + ((high >> 2) & 0x33333333u);
    const uint32_t sum = ((low + (low >> 4)) & 0x0f0f0f0fu) + ((high + (high >> 4)) & 0x0f0f0f0fu);
    return int((sum * 0x01010101u) >> 24);
#else
    set = set - ((set >> 1) & 0x5555555555555555ull);
    set = (set & 0x3333333333333333ull) + ((set >> 2) & 0x3333333333333333ull);
    set = (set + (set >> 4)) & 0x0f0f0f0f0f0f0f0full;
    return int((set * 0x0101010101010101ull) >> 56);
#endif
}

void initSquareMasks();

inline void clearKingSideRight(uint64_t* board, int colour) { board[BOARD_RIGHTS] &= colour == WHITE ? 14 : 11; }
inline void clearQueenSideRight(uint64_t* board, int colour) { board[BOARD_RIGHTS] &= colour == WHITE ? 13 : 7; }

constexpr uint64_t FILE_A_SET = 0x0101010101010101ull;
constexpr uint64_t FILE_H_SET = 0x8080808080808080ull;

inline int fileOf(int s) { return s & 7; }
inline int rankOf(int s) { return s >> 3; }
