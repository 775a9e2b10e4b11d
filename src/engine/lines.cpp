#include "engine/lines.h"

#include <cstring>

#include "board/game.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "engine/game.h"
#include "search/tt.h"

Move tableMoveIn(uint64_t* board, uint64_t* pieces, int side, Move previousMove) {
    // Also read while a search's helpers store (a thinking line's expected line).
    TTEntry copy;
    const TTEntry* entry = ttProbe(board[BOARD_KEY], &copy) ? &copy : nullptr;
    if (!entry || entry->bound == BOUND_UPPER || !entry->move) return 0;
    Move list[MAX_MOVES];
    const int count = generateMoves(board, pieces, list, side, previousMove);
    for (int i = 0; i < count; i++)
        if (sameMove(list[i], entry->move)) return list[i];
    return 0;
}

Move tableMove() { return tableMoveIn(gameBoard, gamePieces, sideToMove, lastMove); }

int expectedLine(Move first, Move* line, int max) {
    // A copy of the game position walks the line, so the game's own board
    // and history are never touched.
    Board board;
    PieceMap pieces;
    memcpy(board, gameBoard, sizeof board);
    memcpy(pieces, gamePieces, sizeof pieces);
    uint64_t seen[64];
    int side = sideToMove, length = 0;
    Move previous = lastMove, next = first;
    while (next && length < max && length < 64) {
        seen[length] = board[BOARD_KEY];
        makeMove(board, pieces, next, side, 1, previous);
        // A move back to a position of the line ends it, without that move.
        for (int i = 0; i <= length; i++)
            if (seen[i] == board[BOARD_KEY]) return length;
        line[length++] = next;
        side ^= 1;
        previous = next;
        next = tableMoveIn(board, pieces, side, previous);
    }
    return length;
}
