// Move generation and check detection. Every generator writes scored moves
// into a caller's list of MAX_MOVES entries, sorted best first, and returns
// the count; none ever writes past MAX_MOVES.
#pragma once

#include "board/attacks.h"
#include "board/types.h"

constexpr int CASTLE_SCORE = 10000;
constexpr uint64_t LAST_RANKS_SET = 0xff000000000000ffull;

// Piece standing on to after piece moves there: a pawn reaching the last rank
// becomes a queen, the only promotion the engine makes itself.
inline int pieceAfterMove(int piece, int to) { return piece == PAWN && (SetMask[to] & LAST_RANKS_SET) ? QUEEN : piece; }
constexpr int EN_PASSANT_SCORE = 1500;

// 1 when a piece of byColour attacks square.
inline int squareAttacked(const uint64_t* board, int byColour, int square) {
    const uint64_t occupancy = board[WHITE] | board[BLACK];
    const uint64_t attackers = board[byColour];
    const uint64_t rookLines = rookAttacks(square, occupancy), bishopLines = bishopAttacks(square, occupancy);
    if (attackers & board[QUEEN] & (rookLines | bishopLines)) return 1;
    if (attackers & board[ROOK] & rookLines) return 1;
    if (attackers & board[BISHOP] & bishopLines) return 1;
    if (attackers & board[KNIGHT] & LeaperTo[LEAP_KNIGHT][square]) return 1;
    if (attackers & board[PAWN] & LeaperTo[byColour == WHITE ? LEAP_WHITE_ATTACK : LEAP_BLACK_ATTACK][square]) return 1;
    if (attackers & board[KING] & LeaperTo[LEAP_KING][square]) return 1;
    return 0;
}

// 1 when the king of colour is attacked. A side without a king (only an
// absurd set-up has one) is never in check.
inline int inCheck(const uint64_t* board, int colour) {
    uint64_t king = board[colour] & board[KING];
    return king ? squareAttacked(board, colour ^ 1, lowestSquare(king)) : 0;
}

// Own pieces that stand alone between the king on square king and an enemy
// slider on its line: only their moves (and the king's) can expose the king.
uint64_t pinnedPieces(const uint64_t* board, int colour, int king);

// Orders a list by descending ordering score.
inline int compareMoveScores(Move a, Move b) { return moveScore(b) - moveScore(a); }

// Stable insertion sort by descending score: equal scores keep generation order.
void sortMoves(Move* list, int count);

// True when generateMoves would list at least one move; stops at the first.
bool hasLegalMove(uint64_t* board, uint64_t* pieces, int colour, Move previousMove);

int generateMoves(uint64_t* board, uint64_t* pieces, Move* list, int colour, Move previousMove);
int generateCaptures(uint64_t* board, uint64_t* pieces, Move* list, int colour, Move previousMove);
int generateQuiets(uint64_t* board, uint64_t* pieces, Move* list, int colour);
