// The front-end clock: every budget leaves the reserve alone and stays
// within a safe share of the time left, and a search ends at its deadline
// whatever its node budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "driver/clock.h"
#include "search/search.h"
#include "search/tt.h"
#include "test_support.h"

namespace {

struct Control {
    const char* level;  // as the front end sends it
    double baseSeconds, incrementSeconds;
    int periodMoves;
};

const Control Controls[] = {
    {"level 40 1 0", 60, 0, 40},     {"level 40 0:30 0", 30, 0, 40}, {"level 0 1 0", 60, 0, 0},
    {"level 0 0:30 1", 30, 1, 0},   {"level 0 2 12", 120, 12, 0},   {"level 5 0:05 0", 5, 0, 5},
    {"level 1 0:10 0", 10, 0, 1},   {"level 0 0.5 0", 30, 0, 0},    {"level 0 0:01 2", 1, 2, 0},
};

// A game of the front end's own bookkeeping: each move takes the whole hard
// limit (the worst the deadline allows), then the increment and, at the end
// of a period, the base time are credited, as a front end does.
TEST(FrontEndClock, NoMoveEverTakesTheReserveOrMoreThanASafeShare) {
    for (const Control& c : Controls) {
        SCOPED_TRACE(c.level);
        xboardLevelCommand(c.level);
        double left = c.baseSeconds * 1000;
        for (int moves = 0; moves < 300; moves++) {
            const std::string time = "time " + std::to_string(int(left / 10));
            xboardTimeCommand(time.c_str());
            const double told = double(int(left / 10)) * 10;
            double share, limit;
            xboardMoveBudget(moves, &share, &limit);
            if (told > 0) {
                ASSERT_GT(share, 0.0);
            }
            ASSERT_LE(share, limit);
            const bool lastOfPeriod = c.periodMoves > 0 && moves % c.periodMoves == c.periodMoves - 1;
            if (told > 2000) {
                // A tenth, at most a second, stays untouched, and at most half
                // of the rest goes into one move.
                const double usable = told - std::min(told / 10, 1000.0);
                ASSERT_LE(limit, usable / 2) << "move " << moves;
                if (c.periodMoves == 0) {
                    ASSERT_LE(limit, 3 * (usable / 30 + c.incrementSeconds * 1000));
                }
            }
            left -= limit;
            ASSERT_GT(left, 0.0) << "lost on time at move " << moves;
            left += c.incrementSeconds * 1000;
            if (lastOfPeriod) left += c.baseSeconds * 1000;
        }
    }
}

TEST(FrontEndClock, FixedTimePerMoveAndAbsurdValues) {
    double share, limit;
    xboardLevelCommand("level 40 5 0");
    xboardTimeCommand("time 30000");
    xboardMoveBudget(0, &share, &limit);
    EXPECT_NEAR(share, (300000 - 1000) / 41.0, 1e-6);  // milliseconds, not whole seconds
    stCommand("st 2.5");
    xboardMoveBudget(0, &share, &limit);
    EXPECT_EQ(limit, 2470.0);  // less the latency allowance
    EXPECT_EQ(share, limit);
    for (const char* ignored : {"st 0", "st -3", "st x", "st", "st nan"}) {
        stCommand(ignored);
        xboardMoveBudget(0, &share, &limit);
        EXPECT_EQ(limit, 2470.0) << ignored;
    }
    xboardLevelCommand("level 40 5 0");  // level cancels st
    xboardMoveBudget(0, &share, &limit);
    EXPECT_LT(share, 2470.0 * 4);
    // Nonsense is clamped: every budget is finite, and at least 10 ms when
    // there is any time.
    for (const char* line : {"level -5 -1 -1", "level 40 99999999 0", "level 0 1e308 1e308", "level x y z",
                             "level 0 inf 0", "level 99999999999 1 0"}) {
        xboardLevelCommand(line);
        for (const char* time : {"time -100", "time 99999999999", "time 0", "time zz"}) {
            xboardTimeCommand(time);
            for (int moves : {0, 1, 39, 100000}) {
                xboardMoveBudget(moves, &share, &limit);
                EXPECT_TRUE(share >= 0 && share <= limit && limit < 1e13) << line << " " << time << " " << moves;
            }
        }
        xboardTimeCommand("time 100");
        prepareXboardClock();
        EXPECT_GE(moveTimeLimitMs, 10) << line;
        EXPECT_LT(moveTimeLimitMs, 1000) << line;
        moveTimeLimitMs = NO_TIME_LIMIT;
    }
}

// A deadline ends a search that its node budget and depth would let run on,
// and the move is that of the last finished iteration.
TEST(FrontEndClock, DeadlineEndsTheSearch) {
    initEngineTables();
    const int savedMemory = memoryMB;
    memoryMB = 16;
    ttResize();
    bookEnabled = 0;
    setUpFen("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8");
    npsEstimate = 2e4;  // a budget of 20 M nodes, many seconds of search
    moveTimeBudget = 1000.0;
    moveTimeLimitMs = 200;
    testing::internal::CaptureStdout();
    const Move m = rootSearch(gameBoard, gamePieces, sideToMove, 100, 0);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(searchAborted);
    EXPECT_GE(elapsedSeconds, 0.2);
    EXPECT_LT(elapsedSeconds, 1.5);
    EXPECT_EQ(moveTimeLimitMs, NO_TIME_LIMIT);  // a limit holds for one search
    EXPECT_NE(findMove(textOf(m)), 0u);
    EXPECT_NE(output.find(" " + textOf(m) + "\n"), std::string::npos) << output;
    // The next search without a limit is not cut short by the old deadline.
    moveTimeBudget = 1000.0;
    npsEstimate = 1e6;
    testing::internal::CaptureStdout();
    rootSearch(gameBoard, gamePieces, sideToMove, 3, 0);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(searchAborted);
    memoryMB = savedMemory;
    bookEnabled = 1;
    moveTimeBudget = 0.0;
    ttResize();
}

}  // namespace
