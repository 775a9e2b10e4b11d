/*
 * Translates between packed moves and coordinate words such as e2e4. Writing needs the move alone,
 * plus the Castling table and castlingAsOO for a Chess960 castling. Reading takes the piece, the
 * captured piece and the rights from the global game position, so a word must be decoded before
 * its move is made there.
 */
#include "board/movetext.h"

#include <cstdio>

#include "board/castling.h"
#include "board/game.h"

namespace {

bool isSquareText(const char* text) { return text[0] >= 'a' && text[0] <= 'h' && text[1] >= '1' && text[1] <= '8'; }

int promotionPiece(char letter) {
    switch (letter) {
        case 'Q':
        case 'q': return QUEEN;
        case 'R':
        case 'r': return ROOK;
        case 'B':
        case 'b': return BISHOP;
        case 'N':
        case 'n': return KNIGHT;
        default: return 0;
    }
}

}  // namespace

bool castlingAsOO = false;

void resetMoveText() { castlingAsOO = false; }

void moveText(Move move, char text[6]) {
    const int from = moveFrom(move);
    int to = moveTo(move);
    if (isChess960Castling(move)) {
        const int right = chess960CastlingRight(move, rankOf(from) == 0 ? WHITE : BLACK);
        if (castlingAsOO) {
            // Rights are numbered K, Q, k, q from 0 to 3, so an odd one is queenside.
            snprintf(text, 6, "%s", right & 1 ? "O-O-O" : "O-O");
            return;
        }
        to = Castling.paths[right].rookFrom;
    }
    text[0] = char('a' + fileOf(from));
    text[1] = char('1' + rankOf(from));
    text[2] = char('a' + fileOf(to));
    text[3] = char('1' + rankOf(to));
    text[4] = 0;
    if (movePiece(move) == PAWN && (rankOf(to) == 7 || rankOf(to) == 0)) {
        const char Letters[] = "   nbrq";  // by piece code: KNIGHT 3 .. QUEEN 6
        int newPiece = moveNewPiece(move);
        // The range test keeps the index inside Letters; a pawn with no such new piece gets four
        // characters.
        if (newPiece >= KNIGHT && newPiece <= QUEEN) {
            text[4] = Letters[newPiece];
            text[5] = 0;
        }
    }
}

void printMove(Move move) {
    char text[6];
    moveText(move, text);
    printf("move %s\n", text);
    fflush(stdout);
}

void printMoveLine(Move move) {
    char text[6];
    moveText(move, text);
    printf("%s\n", text);
    fflush(stdout);
}

Move parseUserMove(const char* word) {
    // The second test only runs when the first two characters are a square, so
    // a short word is never read past its terminator.
    if (!isSquareText(word) || !isSquareText(word + 2)) return 0;
    const int from = (word[0] - 'a') | 8 * (word[1] - '1');
    const int to = (word[2] - 'a') | 8 * (word[3] - '1');
    const int piece = int(gamePieces[from]);
    int captureSquare = to;
    // En passant: a pawn on its fifth rank moving diagonally to an empty square.
    if (piece == PAWN && gamePieces[to] == EMPTY) {
        // For e5d6 onto an empty square, from is 36 and to is 43, so the captured pawn is looked
        // up on 35, d5. The bound on to keeps that square on the board.
        if (sideToMove == WHITE && rankOf(from) == 4 && to != from + 8 && to >= 8) captureSquare = to - 8;
        if (sideToMove == BLACK && rankOf(from) == 3 && to != from - 8 && to < 56) captureSquare = to + 8;
    }
    const int captured = int(gamePieces[captureSquare]);
    int newPiece = piece;
    // Four square characters precede word[4], so it is at worst the terminator. Without a
    // promotion letter the new piece stays the moving piece.
    if (word[4] && promotionPiece(word[4])) newPiece = promotionPiece(word[4]);
    return packMove(uint64_t(from), uint64_t(to), uint64_t(captureSquare), uint64_t(piece), uint64_t(newPiece),
                    uint64_t(captured), gameBoard[BOARD_RIGHTS] & 15);
}
