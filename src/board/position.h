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

void printBoard(const uint64_t* board, const uint64_t* pieces);
