// Position set-up from a "setboard" line (FEN) and the "#" board diagram.
#pragma once

#include "board/types.h"

constexpr const char* INITIAL_POSITION = "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Sets up the game position from text beginning with "setboard": board,
// piece map, rights, side to move, key (also into GameHistory[gamePly]) and
// score; prints the diagram.
void setupPosition(const char* text);

void printBoard(const uint64_t* board, const uint64_t* pieces);
