// Several lines a depth (MultiPV), on one thread and on several, in both
// front-end modes: every depth the search tells gives its N best root moves,
// numbered in the UCI mode, best first by the scores they show, and the move
// played is the first line's of the last depth told.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "live_engine.h"

namespace {

struct LinePosition {
    const char* fen;
    int depth;
    int lines;  // a depth's lines: LINES, or all the legal moves when there are fewer
};
constexpr int LINES = 3;
// An opening, a middlegame of pinned pieces, a position with one winning
// capture, a pawn endgame, a check with two answers, one of them mated.
const LinePosition Positions[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 12, LINES},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 12, LINES},
    {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 9, LINES},
    {"8/5pk1/6p1/8/3K4/8/5PPP/8 w - - 0 1", 14, LINES},
    {"6k1/p4ppp/b7/4q3/4P2P/P2pP2R/6PK/2r5 w - - 0 1", 8, 2},
};

// The threads a test runs on: two, and four where the machine has them.
std::vector<int> threadCounts() {
    const int processors = std::max(1, int(std::thread::hardware_concurrency()));
    std::vector<int> counts = {1};
    for (int n : {2, 4})
        if (n <= processors) counts.push_back(n);
    return counts;
}

// One line as told: its depth, its rank (0 when the mode does not number
// them), its score on one scale (mates beyond every other score, the shorter
// the better), and its first move.
struct ToldLine {
    int depth, rank;
    long score;
    std::string move;
};

long uciScore(const std::string& kind, long n) {
    if (kind == "cp") return n;
    return n > 0 ? 1000000 - n : -1000000 - n;
}
// Mate in N as 100000 + N, mated in N as -100000 - N.
long xboardScore(long n) { return n >= 100000 ? 1000000 - (n - 100000) : n <= -100000 ? -1000000 + (-n - 100000) : n; }

// The lines told, in groups of one depth each, in the order they came.
std::vector<std::vector<ToldLine>> groupByDepth(const std::vector<ToldLine>& lines) {
    std::vector<std::vector<ToldLine>> groups;
    for (const ToldLine& l : lines) {
        if (groups.empty() || groups.back().back().depth != l.depth || l.rank == 1) groups.emplace_back();
        groups.back().push_back(l);
    }
    return groups;
}

// What every search of several lines must show; returns the first line's
// move of the last depth told.
std::string checkGroups(const std::vector<ToldLine>& lines, size_t wanted, bool numbered, const std::string& what) {
    const auto groups = groupByDepth(lines);
    EXPECT_FALSE(groups.empty()) << what;
    int lastDepth = 0;
    for (const auto& g : groups) {
        const std::string where = what + ", depth " + std::to_string(g[0].depth);
        EXPECT_EQ(g.size(), wanted) << where;
        EXPECT_GT(g[0].depth, lastDepth) << where;
        lastDepth = g[0].depth;
        for (size_t k = 0; k < g.size(); k++) {
            if (numbered) {
                EXPECT_EQ(g[k].rank, int(k + 1)) << where;
            }
            if (k == 0) continue;
            EXPECT_LE(g[k].score, g[k - 1].score) << where << ": line " << k + 1 << " above line " << k;
            for (size_t j = 0; j < k; j++) EXPECT_NE(g[k].move, g[j].move) << where;
        }
    }
    return groups.empty() ? "" : groups.back()[0].move;
}

class SeveralLines : public ::testing::TestWithParam<const char*> {};

bool isBestMove(const std::string& line) { return line.rfind("bestmove ", 0) == 0; }
bool isMove(const std::string& line) { return line.rfind("move ", 0) == 0; }

TEST_P(SeveralLines, UciLinesComeInOrderOnAnyNumberOfThreads) {
    const std::regex Info("info depth (\\d+) seldepth \\d+ (?:multipv (\\d+) )?score (cp|mate) (-?\\d+)( lowerbound| upperbound)? "
                          "nodes \\d+ nps \\d+ time \\d+ hashfull \\d+ pv ([a-h][1-8][a-h][1-8][qrbn]?).*");
    for (int threads : threadCounts()) {
        LiveEngine e(GetParam(), {"--uci", "--no-book"});
        e.send("uci");
        ASSERT_NE(e.waitForPrefix("uciok"), "");
        e.send("setoption name Threads value " + std::to_string(threads));
        e.send("setoption name MultiPV value " + std::to_string(LINES));
        for (const LinePosition& p : Positions) {
            const std::string what = std::to_string(threads) + " threads, " + p.fen;
            const size_t from = e.mark();
            e.send(std::string("position fen ") + p.fen);
            e.send("go depth " + std::to_string(p.depth));
            const std::string best = e.waitFor(isBestMove, 120);
            ASSERT_NE(best, "") << what;
            std::vector<ToldLine> lines;
            std::smatch m;
            for (const std::string& l : e.linesSince(from)) {
                if (!std::regex_match(l, m, Info)) continue;
                EXPECT_TRUE(m[2].matched) << what << ": a line without its rank: " << l;
                EXPECT_FALSE(m[5].matched) << what << ": a bound among several lines: " << l;
                lines.push_back({std::stoi(m[1]), m[2].matched ? std::stoi(m[2]) : 0,
                                 uciScore(m[3], std::stol(m[4])), m[6]});
            }
            const std::string first = checkGroups(lines, size_t(p.lines), true, what);
            EXPECT_EQ(best.substr(9, first.size()), first) << what << ": " << best;
            EXPECT_EQ(lines.back().depth, p.depth) << what;
        }
    }
}

TEST_P(SeveralLines, XboardLinesComeInOrderOnAnyNumberOfThreads) {
    const std::regex Thinking("(\\d+) (-?\\d+) \\d+ \\d+ ([a-h][1-8][a-h][1-8][qrbn]?).*");
    for (int threads : threadCounts()) {
        LiveEngine e(GetParam(), {"--xboard", "--no-book"});
        e.send("xboard");
        e.send("protover 2");
        ASSERT_NE(e.waitForPrefix("feature done=1"), "");
        e.send("post");
        e.send("cores " + std::to_string(threads));
        e.send("option MultiPV=" + std::to_string(LINES));
        for (const LinePosition& p : Positions) {
            const std::string what = std::to_string(threads) + " threads, " + p.fen;
            e.send("new");
            e.send("force");
            const size_t from = e.mark();
            e.send(std::string("setboard ") + p.fen);
            e.send("sd " + std::to_string(p.depth));
            e.send("st 600");
            e.send("go");
            const std::string move = e.waitFor(isMove, 120);
            ASSERT_NE(move, "") << what;
            std::vector<ToldLine> lines;
            std::smatch m;
            for (const std::string& l : e.linesSince(from))
                if (std::regex_match(l, m, Thinking)) lines.push_back({std::stoi(m[1]), 0, xboardScore(std::stol(m[2])), m[3]});
            const std::string first = checkGroups(lines, size_t(p.lines), false, what);
            EXPECT_EQ(move, "move " + first) << what;
            EXPECT_EQ(lines.back().depth, p.depth) << what;
        }
    }
}

const auto BuildName = [](const testing::TestParamInfo<const char*>& param) {
    return std::string(param.param).find("tarnok32") != std::string::npos ? "tarnok32" : "tarnok64";
};
INSTANTIATE_TEST_SUITE_P(BothBuilds, SeveralLines, ::testing::Values(TARNOK64_PATH, TARNOK32_PATH), BuildName);

}  // namespace
