// Moves in coordinate notation: e2e4, e7e8q; castling as the king's move.
#pragma once

#include "board/types.h"

// Writes the four or five characters of the move and a terminator into text.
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
