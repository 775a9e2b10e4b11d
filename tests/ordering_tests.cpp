// The strong profile's move ordering: the static exchange of a capture, and
// the killers and history that order quiet moves.
#include <gtest/gtest.h>

#include "search/ordering.h"
#include "test_support.h"

namespace {

TEST(StaticExchange, WhatACaptureWinsByItsExchange) {
    struct Case {
        const char* fen;
        const char* move;
        int gain;
    };
    const Case cases[] = {
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 100},           // a free pawn
        {"4k3/8/2p5/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 0},           // pawn for pawn
        {"4k3/8/2p5/3p4/8/8/3Q4/4K3 w - - 0 1", "d2d5", 100 - 1200},  // the queen lost for a pawn
        {"4k3/8/2p5/3p4/8/3R4/3Q4/4K3 w - - 0 1", "d3d5", 100 - 600 + 100},  // the rook lost, the pawn won back
        {"4k3/3r4/8/3p4/8/3R4/3Q4/4K3 w - - 0 1", "d3d5", 100},  // the rook wins a pawn: the queen behind it counts
        {"3rk3/3r4/8/3n4/8/3R4/3R4/3QK3 w - - 0 1", "d3d5", 400},  // both sides doubled: the knight, rooks traded
        {"4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1", "d1d5", 1200},           // a free queen
        {"3rk3/8/8/3r4/4K3/8/8/3R4 w - - 0 1", "d1d5", 600},          // the king takes last, nothing defending
        {"3rk3/5b2/8/3r4/4K3/8/8/3R4 w - - 0 1", "d1d5", 0},          // not where the rook behind still reaches
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},           // en passant
        {"3rk3/2P5/8/8/8/8/8/4K3 w - - 0 1", "c7d8q", 600 - 100},  // a promotion that takes; the king takes the queen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setUpFen(c.fen);
        Move m = findMove(c.move, lastMove);
        if (!m && std::string(c.move) == "e5d6") {
            // The set-up's en passant square as the previous double step.
            m = findMove(c.move, packMove(51, 35, 35, PAWN, PAWN, EMPTY, 0));
        }
        ASSERT_NE(m, 0u) << c.move;
        EXPECT_EQ(staticExchange(gameBoard, m), c.gain) << c.move;
    }
}

TEST(QuietOrdering, KillersThenHistory) {
    setUpFen("4k3/8/8/8/8/8/8/R3K2R w - - 0 1");
    OrderingState state;
    clearOrdering(state);
    const Move a1a5 = findMove("a1a5"), h1h5 = findMove("h1h5"), a1b1 = findMove("a1b1"), e1f2 = findMove("e1f2");
    Move tried[2] = {a1b1, e1f2};
    rewardQuietMove(state, WHITE, 3, 6, h1h5, tried, 2);  // a killer; its history up, theirs down
    rewardQuietMove(state, WHITE, 3, 4, a1a5, nullptr, 0);  // the newer killer
    EXPECT_GT(historyOf(state, WHITE, h1h5), 0);
    EXPECT_LT(historyOf(state, WHITE, a1b1), 0);
    Move list[4] = {a1b1, e1f2, h1h5, a1a5};
    orderQuietMoves(state, WHITE, 3, list, 4);
    EXPECT_TRUE(sameMove(list[0], a1a5));  // the first killer
    EXPECT_TRUE(sameMove(list[1], h1h5));  // the second
    // At another distance there are no killers: the history orders.
    Move other[3] = {a1b1, a1a5, h1h5};
    orderQuietMoves(state, WHITE, 5, other, 3);
    EXPECT_TRUE(sameMove(other[0], h1h5));
    EXPECT_TRUE(sameMove(other[2], a1b1));
    refreshOrdering(state);  // a new search: the killers forgotten, the history halved
    EXPECT_EQ(state.killers[3][0], 0u);
    EXPECT_GT(historyOf(state, WHITE, h1h5), 0);
}

}  // namespace
