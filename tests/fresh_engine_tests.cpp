// A harness that runs many sessions in one process (the fuzz target) starts
// each from a freshly started engine: nothing one session sets reaches the next.
#include <gtest/gtest.h>

#include <string>

#include "driver/commands.h"
#include "fuzz/fresh_engine.h"
#include "test_support.h"

namespace {

// What the next search would be given and would start from.
struct Probe {
    double frontEndShareMs, frontEndLimitMs;
    double consoleBudget;  // after "time 30000"
    int depth, force, ply, side;
    uint64_t key;
    bool debugLines, thinking;
};

Probe probe(bool xboard) {
    Probe p{};
    xboardMoveBudget(0, &p.frontEndShareMs, &p.frontEndLimitMs);
    p.depth = searchDepth;
    p.force = forceMode;
    p.ply = gamePly;
    p.side = sideToMove;
    p.key = gameBoard[BOARD_KEY];
    p.debugLines = debugLinesShown;
    p.thinking = thinkingShown();
    // The console's time command works from the level it has seen.
    chooseMode(false);
    handleLine("time 30000\n");
    p.consoleBudget = moveTimeBudget;
    chooseMode(xboard);
    return p;
}

void expectSame(const Probe& a, const Probe& b) {
    EXPECT_EQ(a.frontEndShareMs, b.frontEndShareMs);
    EXPECT_EQ(a.frontEndLimitMs, b.frontEndLimitMs);
    EXPECT_EQ(a.consoleBudget, b.consoleBudget);
    EXPECT_EQ(a.depth, b.depth);
    EXPECT_EQ(a.force, b.force);
    EXPECT_EQ(a.ply, b.ply);
    EXPECT_EQ(a.side, b.side);
    EXPECT_EQ(a.key, b.key);
    EXPECT_EQ(a.debugLines, b.debugLines);
    EXPECT_EQ(a.thinking, b.thinking);
}

TEST(FreshEngine, NothingOneSessionSetsReachesTheNext) {
    initEngineTables();
    testing::internal::CaptureStdout();
    for (bool xboard : {true, false}) {
        SCOPED_TRACE(xboard ? "front-end mode" : "console");
        startFreshEngine(xboard, 1);
        const Probe fresh = probe(xboard);
        startFreshEngine(xboard, 1);
        // Both clocks, the depth, force mode and the game all changed.
        for (const char* line : {"level 5 100 3\n", "st 7\n", "time 500000\n", "sd 1\n", "force\n",
                                 "usermove e2e4\n", "usermove e7e5\n", "usermove g1f3\n", "rejected debug\n", "post\n"})
            handleLine(line);
        chooseMode(false);
        handleLine("level 5 100 0\n");
        chooseMode(xboard);
        const Probe changed = probe(xboard);
        EXPECT_NE(changed.consoleBudget, fresh.consoleBudget);
        EXPECT_NE(changed.ply, fresh.ply);
        if (xboard) {
            EXPECT_NE(changed.frontEndLimitMs, fresh.frontEndLimitMs);
            EXPECT_NE(changed.debugLines, fresh.debugLines);
            EXPECT_NE(changed.thinking, fresh.thinking);
        }

        startFreshEngine(xboard, 1);
        expectSame(probe(xboard), fresh);
    }
    testing::internal::GetCapturedStdout();
}

}  // namespace
