// Moves in coordinate notation: e2e4, e7e8q; castling as the king's move,
// and a Chess960 castling as the king taking its own rook (e1h1, b1a1) or as
// O-O and O-O-O.
#pragma once

#include "board/types.h"

// Chess960 castling written O-O and O-O-O (xboard) instead of as the king
// taking its rook (UCI). Chess's castling words are the king's move either way.
extern bool castlingAsOO;
// As a freshly started engine writes them: as the king taking its rook.
void resetMoveText();

// Writes the three to five characters of the move and a terminator into text.
void moveText(Move move, char text[6]);
// "move %s\n", flushed.
void printMove(Move move);
// "%s\n", flushed: the end of a thinking line.
void printMoveLine(Move move);

// Decodes a move word against the game position (board/game.h): the pieces on
// the squares, the rights and the side to move. Nothing is checked against the
// rules; a word that does not begin with two squares (a-h, 1-8) decodes to 0,
// no move.
Move parseUserMove(const char* word);
