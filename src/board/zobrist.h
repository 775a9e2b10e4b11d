// Position key: the Zobrist key of the Polyglot book format, so that a key
// computed here is the key a Polyglot book stores the position under.
#pragma once

#include <cstdint>

#include "board/types.h"

constexpr int KEY_TABLE_SIZE = 781;
constexpr int KEY_CASTLE = 768;      // + 0..3 in the order of the right bits
constexpr int KEY_EN_PASSANT = 772;  // + file
constexpr int KEY_WHITE_TO_MOVE = 780;

extern const uint64_t KeyTable[KEY_TABLE_SIZE];

// Polyglot piece kind: 2 * (piece - PAWN), + 1 for White; 12 for a non-piece code.
inline int pieceKind(int piece, int colour) {
    return piece >= PAWN && piece <= KING ? 2 * (piece - PAWN) + (colour == WHITE) : 12;
}

// Key entry of a piece of colour on square.
inline uint64_t pieceKey(int piece, int colour, int square) { return KeyTable[64 * pieceKind(piece, colour) + square]; }
// The same entry for a code known to be a piece (PAWN..KING), as every move's are.
inline uint64_t movedPieceKey(int piece, int colour, int square) {
    return KeyTable[128 * (piece - PAWN) + 64 * (colour ^ 1) + square];
}

// Pawns of colour on the squares directly left and right of square, same rank.
inline uint64_t pawnsBeside(const uint64_t* board, int colour, int square) {
    uint64_t s = SetMask[square];
    return (((s << 1) & ~FILE_A_SET) | ((s >> 1) & ~FILE_H_SET)) & board[colour] & board[PAWN];
}

// True when previousMove was a double step of the other colour's pawn with
// a pawn of side beside it: the key then holds the en-passant entry.
inline bool enPassantKeyApplies(const uint64_t* board, int side, Move previousMove) {
    if (movePiece(previousMove) != PAWN) return false;
    int from = moveFrom(previousMove), to = moveTo(previousMove);
    if ((side == BLACK ? to - from : from - to) != 16) return false;
    return pawnsBeside(board, side, to) != 0;
}

uint64_t positionKey(const uint64_t* board, int side, Move previousMove);

// Flip the side-to-move entry; the null move's only change to the key.
inline void toggleSideKey(uint64_t* board) { board[BOARD_KEY] ^= KeyTable[KEY_WHITE_TO_MOVE]; }
