// What the transposition table says of the game position: the move it holds
// for the side to move, and the line of play it expects from there.
#pragma once

#include "board/types.h"
#include "search/report.h"

// The table's move for a position as the legal move the generator makes of
// it; 0 when the table holds none or none that is legal there.
Move tableMoveIn(uint64_t* board, uint64_t* pieces, int side, Move previousMove);
// The same for the game position.
Move tableMove();

// The line the search expects, first the given move (legal in the game
// position), then the table's move of each position after it while that
// move is legal there; it stops before a move back to a position of the
// line, at a missing entry, or after max moves. Writes the moves into line and returns
// how many.
int expectedLine(Move first, Move* line, int max);

// The line a thinking line shows: the line the search collected (the strong
// profile's), each move checked to be legal in turn; else the table's line.
int searchedLine(const SearchLine& found, Move* line, int max);
