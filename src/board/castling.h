// Castling as a set-up defines it: for each right, where its king and rook
// start and end, which squares must be empty and which unattacked, and the
// move word it is played with. Chess has its king on e and its rooks in the
// corners; a Chess960 set-up names its rooks' files in its castling field.
// Everything here is set once at a set-up and only read afterwards, so the
// generator, make and unmake look the answers up instead of asking which
// game is played.
#pragma once

#include <cstdint>

#include "board/types.h"

// The rights of each colour together.
constexpr uint8_t ColourRights[2] = {CASTLE_WK | CASTLE_WQ, CASTLE_BK | CASTLE_BQ};

// Index of a right's bit: CASTLE_WK 0, CASTLE_WQ 1, CASTLE_BK 2, CASTLE_BQ 3,
// that is 2 * colour + 1 for the queen side.
constexpr int rightIndex(int colour, bool queenSide) { return 2 * colour + queenSide; }

// One right's castling. The king goes to the g- or c-file, its rook to the f-
// or d-file, as in chess; either may stand there already.
struct CastlingPath {
    int kingFrom, kingTo, rookFrom, rookTo;
    uint64_t mustBeEmpty;  // squares the two pass or reach, but for their own two
    uint64_t mustBeSafe;   // squares no enemy piece may reach, the king's own left to the check test
    Move move;             // the castling's word, rights and score still 0
};

// The castling of the set-up in force.
//   paths         by right index
//   rookRight     the right whose rook starts on a square, 0 elsewhere: lost
//                 when that colour's rook leaves the square or anything is taken there
//   kingHome      the square whose king leaving it loses its colour's rights
//   rookFileKey   by right index: what the key holds for that right beside
//                 its Polyglot entry; 0 for the chess corners, so that a
//                 chess position keeps the book's key
//   chess960      the set-up's rules are Chess960's (its words, its test)
struct CastlingRules {
    CastlingPath paths[4];
    uint8_t rookRight[64];
    int kingHome[2];
    uint64_t rookFileKey[4];
    bool chess960;
};

extern CastlingRules Castling;

// The move word of a castling whose rook is not found from the king's step:
// the king's from and to, and in captureSquare the rook's target (never the
// king's), captured EMPTY. Chess castling keeps the king's two-square word
// (captureSquare = to), which the book and the move text know.
inline Move chess960CastlingMove(int kingFrom, int kingTo, int rookTo) {
    return packMove(uint64_t(kingFrom), uint64_t(kingTo), uint64_t(rookTo), KING, KING, EMPTY, 0);
}

// True for a castling word of the kind above: a king "capturing" elsewhere
// than on its target, which no other king move does.
inline bool isChess960Castling(Move m) { return movePiece(m) == KING && moveCaptureSquare(m) != moveTo(m); }

// The right a castling word of that kind plays: its side is the file of its rook's target.
inline int chess960CastlingRight(Move m, int colour) { return rightIndex(colour, fileOf(moveCaptureSquare(m)) == 3); }

// The rules of chess: king on e1/e8, rooks on the corners, the king's word of
// two squares, and the console's stricter test (the rook's square and, on the
// queen side, the b-file square unattacked too), or the laws' test once
// castleByTheLaws(true) has chosen it.
void useChessCastling();

// Chess castles from now on as its laws have it (true: only the squares the
// king crosses and reaches must be unattacked) or by the console's test. The
// front ends choose the laws at start-up, before any search: a front end,
// its referee and a tester's perft count by them, and a search that refuses
// the opponent a legal castling finds mates that are not there.
void castleByTheLaws(bool byTheLaws);

// Chess960 rules for the rights whose king and rook squares are given
// (-1 where a right has no rook): the laws' test, only the squares the king
// crosses and reaches unattacked once its rook has left; the words of
// chess960CastlingMove. rookSquare is by right index.
void useChess960Castling(const int kingSquare[2], const int rookSquare[4]);

// Reads a Chess960 set-up's castling field against its board and
// puts its rules in force: Shredder letters (HAha, a rook's file), X-FEN
// letters (KQkq for the outermost rook on that side of the king, a file
// letter for another), "-" for none. A right whose king or rook is not on
// its first rank is dropped. Returns the rights bits.
uint64_t readChess960Castling(const char* field, const uint64_t* board);

// The castling field of the rights bits on board under the rules in force: KQkq under
// chess rules; under Chess960 rules the X-FEN letters, a file letter where
// the right's rook is not the outermost on its side (shredder: always the
// file letters). "-" for none. At most four letters and a terminator.
void writeCastlingField(const uint64_t* board, uint64_t rights, bool shredder, char field[5]);
