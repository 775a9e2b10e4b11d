#include "driver/selftest.h"

#include "board/makemove.h"
#include "board/movegen.h"
#include "driver/state.h"

void perft(uint64_t* board, uint64_t* pieces, int side, int depth, Move previousMove) {
    Move list[MAX_MOVES];
    int count = generateMoves(board, pieces, list, side, previousMove);
    nodeCount++;
    if (count == 0 || depth == searchDepth) return;
    for (int i = 0; i < count; i++) {
        makeMove(board, pieces, list[i], side, 0, previousMove);
        perft(board, pieces, side ^ 1, depth + 1, list[i]);
        unmakeMove(board, pieces, list[i], side, 0, 0);
    }
}
