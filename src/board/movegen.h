// Move generation and check detection. Every generator writes scored moves
// into a caller's list of MAX_MOVES entries, sorted best first, and returns
// the count; none ever writes past MAX_MOVES.
#pragma once

#include "board/attacks.h"
#include "board/types.h"

constexpr int CASTLE_SCORE = 10000;
constexpr uint64_t LAST_RANKS_SET = 0xff000000000000ffull;

// Piece standing on to after piece moves there: a pawn reaching the last rank
// (to below 8 or from 56 on) becomes a queen, the only promotion the engine
// makes itself. The rank test needs no 64-bit set.
inline int pieceAfterMove(int piece, int to) { return piece == PAWN && unsigned(to - 8) >= 48u ? QUEEN : piece; }
constexpr int EN_PASSANT_SCORE = 1500;

// 1 when one of the attackers (pieces of byColour) reaches square over the
// given occupancy.
inline int squareReached(const uint64_t* board, int byColour, int square, uint64_t occupancy, uint64_t attackers) {
    const uint64_t rookLines = rookAttacks(square, occupancy), bishopLines = bishopAttacks(square, occupancy);
    if (attackers & board[QUEEN] & (rookLines | bishopLines)) return 1;
    if (attackers & board[ROOK] & rookLines) return 1;
    if (attackers & board[BISHOP] & bishopLines) return 1;
    if (attackers & board[KNIGHT] & LeaperTo[LEAP_KNIGHT][square]) return 1;
    if (attackers & board[PAWN] & LeaperTo[byColour == WHITE ? LEAP_WHITE_ATTACK : LEAP_BLACK_ATTACK][square]) return 1;
    if (attackers & board[KING] & LeaperTo[LEAP_KING][square]) return 1;
    return 0;
}

// 1 when a piece of byColour attacks square.
inline int squareAttacked(const uint64_t* board, int byColour, int square) {
    return squareReached(board, byColour, square, board[WHITE] | board[BLACK], board[byColour]);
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

// The targets of the piece of colour on square from that it can move to
// without leaving its king attacked, for a position where colour is not in
// check and has exactly one king, on king; pinned holds its pinned pieces.
// The same answer as making each move and asking inCheck: a pinned piece may
// only stay on its line, and the king may only step where no enemy reaches
// once it has left its square (the piece it takes no longer counts).
inline uint64_t safeTargets(const uint64_t* board, int colour, int piece, int square, uint64_t targets, int king,
                            uint64_t pinned) {
    if (piece != KING) return pinned & SetMask[square] ? targets & LineThrough[king][square] : targets;
    const int enemy = colour ^ 1;
    const uint64_t occupancy = (board[WHITE] | board[BLACK]) & ClearMask[square];
    uint64_t safe = 0;
    for (uint64_t set = targets; set;) {
        const int t = popLowestSquare(set);
        if (!squareReached(board, enemy, t, occupancy, board[enemy] & ClearMask[t])) safe |= SetMask[t];
    }
    return safe;
}

// Orders a list by descending ordering score.
inline int compareMoveScores(Move a, Move b) { return moveScore(b) - moveScore(a); }

// Stable insertion sort by descending score: equal scores keep generation order.
void sortMoves(Move* list, int count);

// True when generateMoves would list at least one move; stops at the first.
bool hasLegalMove(uint64_t* board, uint64_t* pieces, int colour, Move previousMove);

int generateMoves(uint64_t* board, uint64_t* pieces, Move* list, int colour, Move previousMove);
// The count generateMoves would return, without sorting a list.
int countLegalMoves(uint64_t* board, uint64_t* pieces, int colour, Move previousMove);
int generateCaptures(uint64_t* board, uint64_t* pieces, Move* list, int colour, Move previousMove);
int generateQuiets(uint64_t* board, uint64_t* pieces, Move* list, int colour);
