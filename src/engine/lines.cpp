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
    const int count = generateLawfulMoves(board, pieces, list, side, previousMove);
    for (int i = 0; i < count; i++)
        if (sameMove(list[i], entry->move)) return list[i];
    return 0;
}

Move tableMove() { return tableMoveIn(gameBoard, gamePieces, sideToMove, lastMove); }

namespace {

// The legal move of the position that is the same move as m, or 0.
Move legalMoveIn(uint64_t* board, uint64_t* pieces, int side, Move previousMove, Move m) {
    Move list[MAX_MOVES];
    const int count = generateLawfulMoves(board, pieces, list, side, previousMove);
    for (int i = 0; i < count; i++)
        if (sameMove(list[i], m)) return list[i];
    return 0;
}

// The line from the game position: the given moves while each is legal,
// then, when the table goes on, the table's moves. A copy of the game
// position walks it, so the game's own board and history are never touched.
int walkLine(const Move* given, int givenCount, bool tableGoesOn, Move* line, int max) {
    Board board;
    PieceMap pieces;
    memcpy(board, gameBoard, sizeof board);
    memcpy(pieces, gamePieces, sizeof pieces);
    uint64_t seen[64];
    int side = sideToMove, length = 0;
    Move previous = lastMove, next = givenCount > 0 ? given[0] : 0;
    while (next && length < max && length < 64) {
        seen[length] = board[BOARD_KEY];
        makeMove(board, pieces, next, side, 1, previous);
        // A move back to a position of the line ends it, without that move.
        for (int i = 0; i <= length; i++)
            if (seen[i] == board[BOARD_KEY]) return length;
        line[length++] = next;
        side ^= 1;
        previous = next;
        next = length < givenCount ? legalMoveIn(board, pieces, side, previous, given[length])
               : tableGoesOn       ? tableMoveIn(board, pieces, side, previous)
                                   : 0;
    }
    return length;
}

}  // namespace

int expectedLine(Move first, Move* line, int max) { return walkLine(&first, 1, true, line, max); }

int searchedLine(const SearchLine& found, Move* line, int max) {
    // The search's own line is the one its score stands for: the table, which
    // other positions overwrite, adds nothing to it.
    if (found.lineLength > 0 && sameMove(found.line[0], found.move))
        return walkLine(found.line, found.lineLength, false, line, max);
    return expectedLine(found.move, line, max);
}
