// Move generation and check detection. Every generator writes scored moves
// into a caller's list of MAX_MOVES entries, sorted best first, and returns
// the count; none ever writes past MAX_MOVES.
#pragma once

#include "board/attacks.h"
#include "board/types.h"

constexpr int CASTLE_SCORE = 10000;

constexpr uint64_t RANK_2_SET = 0x000000000000ff00ull;
constexpr uint64_t RANK_7_SET = 0x00ff000000000000ull;

// Piece standing on to after piece moves there: a pawn reaching the last rank
// (to below 8 or from 56 on) becomes a queen, the only promotion the engine
// makes itself. The rank test needs no 64-bit set.
inline int pieceAfterMove(int piece, int to) { return piece == PAWN && unsigned(to - 8) >= 48u ? QUEEN : piece; }
constexpr int EN_PASSANT_SCORE = 1500;

// The squares the pawns of colour in the set attack, all at once.
inline uint64_t pawnCaptureSquares(uint64_t pawns, int colour) {
    return colour == WHITE ? ((pawns & ~FILE_A_SET) << 7) | ((pawns & ~FILE_H_SET) << 9)
                           : ((pawns & ~FILE_H_SET) >> 7) | ((pawns & ~FILE_A_SET) >> 9);
}

// Pieces of either colour that would reach square over the given occupancy
// if they were of byColour (the colour only decides the pawns' direction).
inline uint64_t piecesReaching(const uint64_t* board, int byColour, int square, uint64_t occupancy) {
    const uint64_t lines = board[ROOK] | board[QUEEN], diagonals = board[BISHOP] | board[QUEEN];
    return (rookAttacks(square, occupancy) & lines) | (bishopAttacks(square, occupancy) & diagonals) |
           (LeaperTo[LEAP_KNIGHT][square] & board[KNIGHT]) | (LeaperTo[LEAP_KING][square] & board[KING]) |
           (LeaperTo[byColour == WHITE ? LEAP_WHITE_ATTACK : LEAP_BLACK_ATTACK][square] & board[PAWN]);
}

// 1 when one of the attackers (pieces of byColour) reaches square over the
// given occupancy. One test of the union: the square is usually not reached,
// and a branch per kind of piece would only add mispredictions.
inline int squareReached(const uint64_t* board, int byColour, int square, uint64_t occupancy, uint64_t attackers) {
    return (attackers & piecesReaching(board, byColour, square, occupancy)) != 0;
}

// Pieces of byColour that attack square over the board's occupancy.
inline uint64_t attackersOf(const uint64_t* board, int byColour, int square) {
    return board[byColour] & piecesReaching(board, byColour, square, board[WHITE] | board[BLACK]);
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

// The squares strictly between a and b when they share a rank, file or
// diagonal; else 0. On a shared line the two attack sets, each stopped by
// the other square, meet exactly there.
inline uint64_t squaresBetween(int a, int b) {
    if (rookAttacks(a, 0) & SetMask[b]) return rookAttacks(a, SetMask[b]) & rookAttacks(b, SetMask[a]);
    if (bishopAttacks(a, 0) & SetMask[b]) return bishopAttacks(a, SetMask[b]) & bishopAttacks(b, SetMask[a]);
    return 0;
}

// Own pieces that stand alone between the king on square king and an enemy
// slider on its line: only their moves (and the king's) can expose the king.
uint64_t pinnedPieces(const uint64_t* board, int colour, int king);

// Which moves of a side may leave its king attacked ("the king" is the
// lowest, as for inCheck), and how they are sorted out without being made.
// Only the king's moves, a pinned piece's and, in check, every move can.
// With exactly one king safeTargets judges them: the king steps only where no
// enemy reaches once it has left its square; a pinned piece stays on its
// line; in check a piece other than the king may only take the one checker or
// step between it and the king (against a double check, or when pinned, it
// has no answer). With no king every move stands; with more than one the
// suspects are tried on the board (king < 0).
struct KingSafety {
    uint64_t suspects = 0;     // pieces with moves that may expose the king
    uint64_t pinned = 0;
    uint64_t answers = ~0ull;  // squares a piece other than the king may move to
    int king = -1;             // the one king's square; -1: try the suspects on the board
    bool check = false;
};

// The pieces of colour whose moves may leave its king attacked, for a side
// whose check state is known (see KingSafety): none without a king, every
// piece in check, else the kings and the pinned pieces. A made move of any
// other piece, en passant aside, needs no look at the board.
inline uint64_t moveSuspects(const uint64_t* board, int colour, int check) {
    const uint64_t kings = board[colour] & board[KING];
    if (!kings) return 0;
    if (check) return ~0ull;
    return board[KING] | pinnedPieces(board, colour, lowestSquare(kings));
}

inline KingSafety kingSafety(const uint64_t* board, int colour) {
    KingSafety safety;
    const uint64_t kings = board[colour] & board[KING];
    if (!kings) return safety;
    const int king = lowestSquare(kings);
    const uint64_t checkers = attackersOf(board, colour ^ 1, king);
    safety.check = checkers != 0;
    if (kings & (kings - 1)) {
        safety.suspects = moveSuspects(board, colour, safety.check);
        return safety;
    }
    safety.king = king;
    safety.pinned = pinnedPieces(board, colour, king);
    safety.suspects = board[KING] | safety.pinned;
    if (checkers) {
        safety.suspects = ~0ull;
        safety.answers = checkers & (checkers - 1) ? 0 : checkers | squaresBetween(king, lowestSquare(checkers));
    }
    return safety;
}

// 1 when the made move m of colour leaves its king attacked; suspects from moveSuspects.
inline int exposesKing(const uint64_t* board, int colour, uint64_t suspects, Move m) {
    if (!(suspects & SetMask[moveFrom(m)]) && moveCaptureSquare(m) == moveTo(m)) return 0;
    return inCheck(board, colour);
}

// The move of piece from s to t as the generator builds it (no en passant,
// no castling; a pawn reaching the last rank becomes a queen), without score.
inline Move plainMove(const uint64_t* board, const uint64_t* pieces, int piece, int s, int t) {
    return packMove(uint64_t(s), uint64_t(t), uint64_t(t), uint64_t(piece), uint64_t(pieceAfterMove(piece, t)), pieces[t],
                    board[BOARD_RIGHTS]);
}

// True when m of colour, made on the board, leaves its king unattacked; the
// board is as before afterwards. For the positions no shortcut covers.
bool legalOnBoard(uint64_t* board, uint64_t* pieces, int colour, Move m);

// The targets of the piece of colour on square from that it can move to
// without leaving its king attacked, for a side with exactly one king
// (safety.king >= 0). The same answer as making each move and asking inCheck;
// en passant, which takes a pawn off another square, is not covered.
inline uint64_t safeTargets(const uint64_t* board, int colour, int piece, int square, uint64_t targets,
                            const KingSafety& safety) {
    if (piece != KING) {
        if (!(safety.pinned & SetMask[square])) return targets & safety.answers;
        return safety.check ? 0 : targets & LineThrough[safety.king][square];
    }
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

// Stable sort by descending score: equal scores keep generation order.
void sortMoves(Move* list, int count);

// True when generateMoves would list at least one move; stops at the first.
bool hasLegalMove(uint64_t* board, uint64_t* pieces, int colour, Move previousMove);

int generateMoves(uint64_t* board, uint64_t* pieces, Move* list, int colour, Move previousMove);
// The count generateMoves would return, without sorting a list.
int countLegalMoves(uint64_t* board, uint64_t* pieces, int colour, Move previousMove);
int generateCaptures(uint64_t* board, uint64_t* pieces, Move* list, int colour, Move previousMove);
int generateQuiets(uint64_t* board, uint64_t* pieces, Move* list, int colour);

// The move m with the piece after it replaced by piece (a promotion's choice).
inline Move promotingTo(Move m, int piece) { return (m & ~(15ull << 22)) | uint64_t(piece) << 22; }

// The knight, rook and bishop promotions beside each queen promotion among
// from[0..count), appended to list after its listCount moves (list may be
// from itself) while it has fewer than room; the new count. The generators make the
// queen alone; a front end's search and its counts want every promotion the
// laws allow (a knight's check can be the one defence against a mate). Each
// is legal exactly when its queen promotion is.
int addUnderpromotions(const Move* from, int count, Move* list, int listCount, int room);

// Own pawns one step from promoting: without one a list holds no promotion.
inline bool mayPromote(const uint64_t* board, int colour) {
    return (board[colour] & board[PAWN] & (colour == WHITE ? RANK_7_SET : RANK_2_SET)) != 0;
}

// generateMoves' list, then every underpromotion (addUnderpromotions).
int generateLawfulMoves(uint64_t* board, uint64_t* pieces, Move* list, int colour, Move previousMove);
