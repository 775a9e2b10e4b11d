/*
 * Builds a position's key from nothing, XORing in table entries for pieces, castling rights, en
 * passant and White's turn.
 */
#include "board/zobrist.h"

#include "board/castling.h"

uint64_t positionKey(const uint64_t* board, int side, Move previousMove) {
    uint64_t key = 0;
    // Popping squares empties only the copy in set; the board stays unchanged.
    for (int colour = WHITE; colour <= BLACK; colour++)
        for (int piece = PAWN; piece <= KING; piece++)
            for (uint64_t set = board[colour] & board[piece]; set;)
                key ^= pieceKey(piece, colour, popLowestSquare(set));
    for (int right = 0; right < 4; right++)
        if (board[BOARD_RIGHTS] & (1u << right)) key ^= KeyTable[KEY_CASTLE + right] ^ Castling.rookFileKey[right];
    // After e2e4 with a black pawn on d4 or f4, entry 772 + 4 = 776.
    if (enPassantKeyApplies(board, side, previousMove)) key ^= KeyTable[KEY_EN_PASSANT + fileOf(moveTo(previousMove))];
    if (side == WHITE) key ^= KeyTable[KEY_WHITE_TO_MOVE];
    return key;
}
