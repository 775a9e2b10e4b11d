// The front-end modes spend the time they are given: the clock, not a guess
// at the engine's speed, ends a search, from the first search of a fresh
// engine on; and with no clock at all they think for the default time. Each
// search's time is the engine's own measure of it (its "# search:" line in
// xboard, its last "info ... time" line in UCI), which a loaded machine does
// not stretch the way it stretches the wall clock of the test.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "live_engine.h"

namespace {

const char* const MiddleGame = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8";

bool isMove(const std::string& line) { return line.rfind("move ", 0) == 0; }
bool isBestMove(const std::string& line) { return line.rfind("bestmove ", 0) == 0; }
const std::regex SearchEnd(R"(# search: (\d+) ms, \d+ nodes)");
const std::regex UciSearchEnd(R"(info nodes \d+ nps \d+ time (\d+) hashfull \d+)");
const std::regex ThinkingLine(R"(\d+ -?\d+ \d+ \d+ [a-h][1-8][a-h][1-8].*)");

// The milliseconds of the last search-end line among the lines, -1 when none.
int searchMs(const std::vector<std::string>& lines, const std::regex& end) {
    int ms = -1;
    std::smatch m;
    for (const std::string& l : lines)
        if (std::regex_match(l, m, end)) ms = std::stoi(m[1]);
    return ms;
}

class FrontEndTime : public ::testing::TestWithParam<const char*> {};

// st 2: at least 90 % of the time, and not past it by more than the bound.
constexpr int FIXED_MS = 2000, LEAST_MS = 1800, MOST_MS = 2300;

TEST_P(FrontEndTime, XboardSpendsItsFixedTimeFromTheFirstSearch) {
    LiveEngine e(GetParam(), {"--xboard", "--no-book"});
    for (const char* line : {"xboard", "protover 2", "st 2", "setboard", "go"})
        e.send(line == std::string("setboard") ? "setboard " + std::string(MiddleGame) : line);
    for (int search = 1; search <= 2; search++) {
        SCOPED_TRACE(search);
        const size_t from = e.mark();
        ASSERT_NE(e.waitFor(isMove, 30), "");
        const int ms = searchMs(e.linesSince(from), SearchEnd);
        EXPECT_GE(ms, LEAST_MS);
        EXPECT_LE(ms, MOST_MS);
        e.send("go");  // the other side, at the same time a move
    }
}

TEST_P(FrontEndTime, UciSpendsItsMovetimeFromTheFirstSearch) {
    LiveEngine e(GetParam(), {"--uci", "--no-book"});
    e.send("uci");
    ASSERT_NE(e.waitForPrefix("uciok"), "");
    for (int search = 1; search <= 2; search++) {
        SCOPED_TRACE(search);
        const size_t from = e.mark();
        e.send(std::string("position fen ") + MiddleGame + (search == 2 ? " moves c4d5" : ""));
        e.send("go movetime " + std::to_string(FIXED_MS));
        ASSERT_NE(e.waitFor(isBestMove, 30), "");
        const int ms = searchMs(e.linesSince(from), UciSearchEnd);
        EXPECT_GE(ms, LEAST_MS);
        EXPECT_LE(ms, MOST_MS);
    }
}

// GNOME Chess and KDE Knights (at its levels without a time control) send no
// clock at all, some front ends a level with no time in it and never a time.
// Either way the engine thinks for the default time of a move; its thinking
// lines (a finished iteration before the move) come only after post.
TEST_P(FrontEndTime, NoClockMeansTheDefaultTime) {
    struct Case {
        const char* frontEnd;
        std::vector<std::string> lines;
        bool post;
    };
    const Case cases[] = {
        {"GNOME Chess", {"xboard", "random", "hard", "force", "e2e4", "go"}, false},
        {"KDE Knights", {"xboard", "e2e4"}, false},
        {"a level without time", {"xboard", "protover 2", "new", "level 40 0 0", "post", "e2e4"}, true},
    };
    constexpr int DEFAULT_MS = 5000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frontEnd);
        LiveEngine e(GetParam(), {"--xboard", "--no-book"});
        for (const std::string& line : c.lines) e.send(line);
        ASSERT_NE(e.waitFor(isMove, 60), "");
        const std::vector<std::string> lines = e.lines();
        size_t thinking = 0;
        for (const std::string& l : lines) thinking += std::regex_match(l, ThinkingLine);
        if (c.post) {
            EXPECT_GT(thinking, 0u);
        } else {
            EXPECT_EQ(thinking, 0u);
        }
        const int ms = searchMs(lines, SearchEnd);
        EXPECT_GE(ms, DEFAULT_MS * 9 / 10);
        EXPECT_LE(ms, DEFAULT_MS + MOST_MS - FIXED_MS);
    }
}

const auto BuildName = [](const testing::TestParamInfo<const char*>& param) {
    return std::string(param.index == 0 ? "tarnok64" : "tarnok32");
};
INSTANTIATE_TEST_SUITE_P(BothBuilds, FrontEndTime, ::testing::Values(TARNOK64_PATH, TARNOK32_PATH), BuildName);

}  // namespace
