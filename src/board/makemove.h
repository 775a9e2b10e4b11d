// Make and take back a move in place. With update set, the position key and
// the incremental score follow the move; without it only the pieces move
// (legality tests, perft, the evaluation's mate test).
#pragma once

#include "board/castling.h"
#include "board/types.h"
#include "board/zobrist.h"
#include "board/scoreterms.h"

// XOR of the castle-right key entries for each bit set in rights, with the
// marks of rooks that do not start in the chess corners.
inline uint64_t castleRightsKey(uint64_t rights) {
    uint64_t key = 0;
    for (int right = 0; right < 4; right++)
        if (rights & (1u << right)) key ^= KeyTable[KEY_CASTLE + right] ^ Castling.rookFileKey[right];
    return key;
}

// Rights left after a piece of colour leaves square: only a side's own rook
// leaving its right's square or its king leaving its home clears anything.
inline uint64_t rightsAfterLeaving(uint64_t rights, int colour, int piece, int from) {
    if (piece == ROOK) return rights & ~uint64_t(Castling.rookRight[from] & ColourRights[colour]);
    if (piece == KING) return from == Castling.kingHome[colour] ? rights & ~uint64_t(ColourRights[colour]) : rights;
    return rights;
}

// Rights left after a capture on square (captured is EMPTY for none): taking
// whatever stands on a right's rook square ends that right for good, as the
// laws of chess and the book's key have it, even if another rook comes there.
inline uint64_t rightsAfterCapture(uint64_t rights, int captured, int square) {
    return rights & ~uint64_t(Castling.rookRight[square] * unsigned(captured != EMPTY));  // no branch
}

inline void addScore(uint64_t* board, int term) { board[BOARD_SCORE] += uint64_t(int64_t(int16_t(term))); }

inline void moveRook(uint64_t* board, uint64_t* pieces, int colour, int from, int to) {
    board[colour] = (board[colour] & ClearMask[from]) | SetMask[to];
    board[ROOK] = (board[ROOK] & ClearMask[from]) | SetMask[to];
    pieces[from] = EMPTY;
    pieces[to] = ROOK;
}

// Castling whose word names its rook's target (isChess960Castling): king and
// rook may land on each other's squares or stay where they are, so both
// leave the board before either comes back.
void makeChess960Castling(uint64_t* board, uint64_t* pieces, Move move, int colour, int update, Move previousMove);
void unmakeChess960Castling(uint64_t* board, uint64_t* pieces, Move move, int colour, int update, uint64_t savedKey);

inline void makeMove(uint64_t* board, uint64_t* pieces, Move move, int colour, int update, Move previousMove) {
    const int from = moveFrom(move), to = moveTo(move), captureSquare = moveCaptureSquare(move);
    const int piece = movePiece(move), newPiece = moveNewPiece(move), captured = moveCaptured(move);
    const int enemy = colour ^ 1;
    if (__builtin_expect(piece == KING && captureSquare != to, 0))
        return makeChess960Castling(board, pieces, move, colour, update, previousMove);
    const uint64_t oldRights = board[BOARD_RIGHTS];
    uint64_t key = board[BOARD_KEY];
    if (update) {
        key ^= KeyTable[KEY_WHITE_TO_MOVE];  // the side to move changes, whichever it was
        if (enPassantKeyApplies(board, colour, previousMove))
            key ^= KeyTable[KEY_EN_PASSANT + fileOf(moveTo(previousMove))];
        addScore(board, -pieceTerm(board, colour, piece, from));
        if (captured != EMPTY) addScore(board, -pieceTerm(board, enemy, captured, captureSquare));
    }
    if (piece == KING && (to - from == 2 || from - to == 2)) {
        int rookFrom = to > from ? from + 3 : from - 4, rookTo = to > from ? to - 1 : to + 1;
        moveRook(board, pieces, colour, rookFrom, rookTo);
        if (update) key ^= movedPieceKey(ROOK, colour, rookFrom) ^ movedPieceKey(ROOK, colour, rookTo);
    }
    // Without a capture these clear the empty target square and the EMPTY slot: no change, no branch.
    pieces[captureSquare] = EMPTY;
    board[enemy] &= ClearMask[captureSquare];
    board[captured] &= ClearMask[captureSquare];
    pieces[to] = uint64_t(newPiece);
    pieces[from] = EMPTY;
    board[colour] = (board[colour] | SetMask[to]) & ClearMask[from];
    board[newPiece] |= SetMask[to];
    board[piece] &= ClearMask[from];
    board[BOARD_RIGHTS] =
        rightsAfterCapture(rightsAfterLeaving(oldRights, colour, piece, from), captured, captureSquare);
    if (update) {
        key ^= movedPieceKey(piece, colour, from) ^ movedPieceKey(newPiece, colour, to);
        if (captured != EMPTY) key ^= movedPieceKey(captured, enemy, captureSquare);
        if (board[BOARD_RIGHTS] != oldRights) key ^= castleRightsKey(board[BOARD_RIGHTS] ^ oldRights);
        if (piece == PAWN && (colour == WHITE ? to - from : from - to) == 16 && pawnsBeside(board, enemy, to))
            key ^= KeyTable[KEY_EN_PASSANT + fileOf(to)];
        board[BOARD_KEY] = key;
        addScore(board, pieceTerm(board, colour, newPiece, to));
    }
    board[BOARD_EMPTY_SLOT] = 0;
}

inline void unmakeMove(uint64_t* board, uint64_t* pieces, Move move, int colour, int update, uint64_t savedKey) {
    const int from = moveFrom(move), to = moveTo(move), captureSquare = moveCaptureSquare(move);
    const int piece = movePiece(move), newPiece = moveNewPiece(move), captured = moveCaptured(move);
    const int enemy = colour ^ 1;
    // The rook goes back first: a king's term does not depend on where it stands.
    if (piece == KING) {
        if (__builtin_expect(captureSquare != to, 0))
            return unmakeChess960Castling(board, pieces, move, colour, update, savedKey);
        if (to - from == 2 || from - to == 2) {
            if (to > from)
                moveRook(board, pieces, colour, to - 1, from + 3);
            else
                moveRook(board, pieces, colour, to + 1, from - 4);
        }
    }
    if (update) addScore(board, -pieceTerm(board, colour, newPiece, to));
    pieces[to] = EMPTY;
    board[colour] &= ClearMask[to];
    board[newPiece] &= ClearMask[to];
    if (captured != EMPTY) {
        pieces[captureSquare] = uint64_t(captured);
        board[enemy] |= SetMask[captureSquare];
        board[captured] |= SetMask[captureSquare];
    }
    pieces[from] = uint64_t(piece);
    board[colour] |= SetMask[from];
    board[piece] |= SetMask[from];
    board[BOARD_RIGHTS] = uint64_t(moveCastleRights(move));
    if (update) {
        board[BOARD_KEY] = savedKey;
        if (captured != EMPTY) addScore(board, pieceTerm(board, enemy, captured, captureSquare));
        addScore(board, pieceTerm(board, colour, piece, from));
    }
    board[BOARD_EMPTY_SLOT] = 0;
}

// unmakeMove with update, for a caller that kept the key and the score from
// before the move. An update gives back exactly those two words (each term it
// takes back is read on the same board as the term the move added), so they
// are put back as they were instead of being worked out again.
inline void takeBackMove(uint64_t* board, uint64_t* pieces, Move move, int colour, uint64_t savedKey,
                         uint64_t savedScore) {
    unmakeMove(board, pieces, move, colour, 0, 0);
    board[BOARD_KEY] = savedKey;
    board[BOARD_SCORE] = savedScore;
}
