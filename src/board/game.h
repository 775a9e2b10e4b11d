// The game position: the one board the game is played on, its side to move,
// its ply and the keys of its positions. Every layer above reads it; the game
// record (engine/game.h) changes it, the search plays its lines on it and
// takes them back.
#pragma once

#include <cstdint>

#include "board/types.h"

// Keys of the game positions and of the search's lines, indexed by ply.
// The search never goes more than MAX_SEARCH_PLY plies beyond the game
// position, and the game record keeps gamePly at or below GAME_PLY_LIMIT, so
// every index stays inside the array.
constexpr int HISTORY_CAPACITY = 8192;
constexpr int MAX_SEARCH_PLY = 256;
constexpr int GAME_PLY_LIMIT = HISTORY_CAPACITY - MAX_SEARCH_PLY - 1;

extern Board gameBoard;
extern PieceMap gamePieces;
extern uint64_t GameHistory[HISTORY_CAPACITY];

extern int sideToMove;  // WHITE or BLACK
extern int gamePly;     // plies since the last set-up; index of the game position in GameHistory

// The game position of a freshly started engine, before its start-up sets up
// the initial position: an empty board, White to move, ply 0.
void resetGamePosition();
