// The evaluation network's first layer along the line a thread searches: an
// accumulator a ply from the root, each made from its parent's by the move
// between them, and only when its node first evaluates (a node that the
// table, a repetition or a check settles before it evaluates costs nothing).
// Every node of the strong profile says on entry which move reached it;
// values[0..fresh] are those of the line at hand.
#pragma once

#include <cstdint>

#include "board/game.h"
#include "eval/network/accumulator.h"

// The quiescence search goes on past MAX_SEARCH_PLY, a capture or a
// promotion a ply: fewer than 64 of them.
constexpr int ACCUMULATOR_PLIES = MAX_SEARCH_PLY + 64;

struct AccumulatorStack {
    Accumulator values[ACCUMULATOR_PLIES];
    Move moves[ACCUMULATOR_PLIES];    // the move into each ply; 0 for a null move
    uint8_t movers[ACCUMULATOR_PLIES];
    int fresh;
};

// The root's accumulator from its board, at the start of a search.
inline void refreshAccumulators(AccumulatorStack& stack, const uint64_t* board) {
    refreshAccumulator(stack.values[0], board);
    stack.fresh = 0;
}

// Whether the accumulator is the one of the board, made from nothing.
inline bool accumulatorOfBoard(const Accumulator& accumulator, const uint64_t* board) {
    Accumulator made;
    refreshAccumulator(made, board);
    for (int view = WHITE; view <= BLACK; view++)
        for (int i = 0; i < NETWORK_HIDDEN; i++)
            if (made.values[view][i] != accumulator.values[view][i]) return false;
    return true;
}

// A node distance plies from the root, reached by move (0: a null move) of mover.
inline void enterPly(AccumulatorStack& stack, int distance, Move move, int mover) {
    stack.moves[distance] = move;
    stack.movers[distance] = uint8_t(mover);
    if (stack.fresh >= distance) stack.fresh = distance - 1;
}

// The accumulator of the node distance plies from the root, brought up to date.
inline const Accumulator& accumulatorAt(AccumulatorStack& stack, int distance) {
    for (int d = stack.fresh + 1; d <= distance; d++) {
        if (stack.moves[d])
            updateAccumulator(stack.values[d - 1], stack.values[d], stack.moves[d], stack.movers[d]);
        else
            stack.values[d] = stack.values[d - 1];
    }
    if (stack.fresh < distance) stack.fresh = distance;
    return stack.values[distance];
}
