// Castling in the front-end mode (--xboard), through the real programs: a
// rook captured on its corner takes that corner's castling with it, even once
// another rook stands there, so the engine's own move is one a front end that
// knows the laws accepts; and the mode castles by the laws, a rook under
// attack or not, in the opponent's replies its search weighs too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"
#include "reference_board.h"

namespace {

// Every session is short; the sanitizer build on a loaded machine is slow.
constexpr int SESSION_SECONDS = 120;

// A set-up as the mode reads it, standard FEN: castling by letter, a right
// kept only while its king and rook stand at home. These set-ups name no
// en-passant square.
RefBoard fromFen(const std::string& fen) {
    RefBoard b;
    std::istringstream in(fen);
    std::string placement, side = "w", castling = "-";
    in >> placement >> side >> castling;
    placePieces(b, placement);
    b.side = side == "b" ? 1 : 0;
    for (int i = 0; i < 4; i++)
        b.rights[i] = castling.find("KQkq"[i]) != std::string::npos && b.square[KingHome[i]] == pieceOf(i / 2, 'k') &&
                      b.square[RookHome[i]] == pieceOf(i / 2, 'r');
    return b;
}

class FrontEndCastling : public ::testing::TestWithParam<const char*> {};

// The line is played in force mode, then go: the one move the engine plays
// must be legal by the laws and must not be the castling the capture ended.
TEST_P(FrontEndCastling, NoCastlingOnceTheRookIsCapturedOnItsCorner) {
    struct Case {
        const char* fen;
        std::vector<std::string> moves;
        const char* castling;
    };
    const Case cases[] = {
        // the bishop takes the rook on h1, the other rook comes back there
        {"5k2/p3p1pp/8/7R/B1B5/8/6b1/4K2R b K - 0 1", {"g2h1", "h5h1", "a7a6"}, "e1g1"},
        // the knight takes the rook on a8, the other rook takes it back there;
        // castling would skewer king and queen, as the rook alone does
        {"r3k3/r7/1N6/8/8/3K4/8/3Q4 w q - 0 1", {"b6a8", "a7a8", "d3d4"}, "e8c8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        RefBoard board = fromFen(c.fen);
        std::string input = "xboard\nprotover 2\nmemory 16\nlevel 40 5 0\ntime 30000\notim 30000\nsd 2\n";
        input += std::string("setboard ") + c.fen + "\nforce\n";
        for (const std::string& move : c.moves) {
            input += "usermove " + move + "\n";
            board = applyMove(board, move);
        }
        input += "go\nquit\n";
        // The mode reads its input while it thinks: the session waits for each answer.
        const EngineRun run = runPaced(GetParam(), input, SESSION_SECONDS, nullptr, {"--xboard"});
        EXPECT_EQ(run.exitStatus, 0);
        std::vector<std::string> played;
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_NE(line.rfind("Illegal move", 0), 0u) << line;  // every move of the line was taken
            if (line.rfind("move ", 0) == 0) played.push_back(line.substr(5));
        }
        ASSERT_EQ(played.size(), 1u) << run.output;
        EXPECT_NE(played[0], c.castling);
        EXPECT_TRUE(contains(legalMoves(board), played[0])) << played[0];
    }
}

// From a game against Stockfish: after 17. Nxf7 the rook on h8 is attacked,
// and only castling saves Black from mate. A search that refuses castling
// there (the console's rule) announced mate in 5 that the game did not give.
TEST_P(FrontEndCastling, NoMateAnnouncedThroughACastlingTheLawsAllow) {
    const char* line =
        "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5c6 b7c6 e1g1 d7d6 d2d4 e5d4 d1d4 g8e7 e4e5 e7g6 c1g5 d8d7 e5d6 d7d6 "
        "d4e4 f8e7 g5e7 d6e6 e4e6 g6e7 e6e2 a8a7 f1e1 c8e6 f3g5 e7c8";
    std::string input = "xboard\nprotover 2\nmemory 16\nlevel 1 500 0\ntime 3000000\notim 3000000\nsd 18\npost\nforce\n";
    std::istringstream moves(line);
    for (std::string move; moves >> move;) input += "usermove " + move + "\n";
    input += "go\nquit\n";
    const EngineRun run = runPaced(GetParam(), input, SESSION_SECONDS, nullptr, {"--xboard"});
    EXPECT_EQ(run.exitStatus, 0);
    // Thinking lines: depth, score (a mate in N is 100000 + N), centiseconds, nodes, moves.
    int deepest = 0;
    std::istringstream lines(run.output);
    for (std::string l; std::getline(lines, l);) {
        int depth = 0, score = 0;
        if (sscanf(l.c_str(), "%d %d", &depth, &score) != 2 || depth < 1) continue;
        EXPECT_LT(score, 100000) << l;
        deepest = std::max(deepest, depth);
    }
    EXPECT_EQ(deepest, 18) << run.output;
}

const auto BuildName = [](const testing::TestParamInfo<const char*>& param) {
    return std::string(param.index == 0 ? "tarnok64" : "tarnok32");
};
INSTANTIATE_TEST_SUITE_P(BothBuilds, FrontEndCastling, ::testing::Values(TARNOK64_PATH, TARNOK32_PATH), BuildName);

}  // namespace
