// Reading a position from a "setboard" line (FEN) into the game position,
// and the "#" board diagram.
#pragma once

#include "board/types.h"

constexpr const char* INITIAL_POSITION = "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Reads text beginning with "setboard" into the game position: board, piece
// map, rights (by position: "KQkq", any other character for an absent right),
// side to move and key (also into GameHistory[gamePly]). The incremental score
// is left at 0: it needs the evaluation, which setupPosition (engine/game.h)
// adds. Prints nothing.
void readPosition(const char* text);

// Adds the pieces of a FEN placement field to board and pieces. Stops at the
// end of the field, after the last square of the first rank, or when a rank
// would lie below the board; characters outside the alphabet are passed over
// and letters past the h-file dropped, so nothing is written outside the 64
// squares however malformed the field.
void readPlacement(const char* placement, uint64_t* board, uint64_t* pieces);

// Lines that begin with "#" are debug output for a front end: diagrams, book
// and table notes, search headers. Printed unless a front end turns them off.
extern bool debugLinesShown;
// As a freshly started engine has them: shown.
void resetDebugLines();

// The "#" diagram, flushed; nothing when debug lines are off.
void printBoard(const uint64_t* board, const uint64_t* pieces);
