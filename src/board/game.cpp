/*
 * Defines the single game position and clears it, which also replaces any Chess960 castling rules
 * with the chess ones.
 */
#include "board/game.h"

#include <cstring>

#include "board/castling.h"

Board gameBoard;
PieceMap gamePieces;
uint64_t GameHistory[HISTORY_CAPACITY];

int sideToMove = WHITE;
int gamePly = 0;

void resetGamePosition() {
    memset(gameBoard, 0, sizeof gameBoard);
    memset(gamePieces, 0, sizeof gamePieces);
    memset(GameHistory, 0, sizeof GameHistory);
    sideToMove = WHITE;
    gamePly = 0;
    useChessCastling();
}
