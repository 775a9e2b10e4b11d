// Chess960 through the real programs, as front ends and testers drive them:
// go perft in UCI mode, in chess and in Chess960; UCI_Chess960's castling
// words in positions, thinking lines and bestmove; no book in Chess960; and
// xboard's variant fischerandom with its O-O and O-O-O.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"
#include "live_engine.h"
#include "test_book.h"

namespace {

// Generous: the sanitizer builds on a loaded machine are slow.
constexpr double WAIT_SECONDS = 120;

bool isNodesLine(const std::string& line) { return line.rfind("Nodes searched: ", 0) == 0; }
bool isBestMove(const std::string& line) { return line.rfind("bestmove ", 0) == 0; }
bool isReady(const std::string& line) { return line == "readyok"; }

// Only castling is legal for White: the king on g1 stays and its rook goes
// from h1 to f1, which the rook on f8 attacks (the rook's target may be).
const std::string ForcedCastling = "b1k2r2/8/8/8/8/7p/7P/6KR w H - 0 1";

class Chess960FrontEnds : public ::testing::TestWithParam<const char*> {
  protected:
    LiveEngine& startUci(bool chess960, const std::vector<std::string>& arguments = {"--uci", "--no-book"}) {
        engine.reset(new LiveEngine(GetParam(), arguments));
        engine->send("uci");
        EXPECT_NE(engine->waitForPrefix("uciok"), "");
        engine->send(std::string("setoption name UCI_Chess960 value ") + (chess960 ? "true" : "false"));
        return *engine;
    }
    // What go perft printed: the root moves' lines, their sum, the total.
    struct Divide {
        std::vector<std::string> moves;
        unsigned long long sum = 0, total = 0;
        bool blankBeforeTotal = false, refused = false;
    };
    Divide goPerft(const std::string& position, int depth) {
        const size_t from = engine->mark();
        engine->send(position);
        engine->send("go perft " + std::to_string(depth));
        Divide d;
        const std::string last = engine->waitFor(isNodesLine, WAIT_SECONDS);
        d.total = last.empty() ? 0 : std::stoull(last.substr(strlen("Nodes searched: ")));
        const std::vector<std::string> lines = engine->linesSince(from);
        for (size_t i = 0; i < lines.size(); i++) {
            const std::string& l = lines[i];
            d.refused |= l.rfind("info string illegal", 0) == 0;
            const size_t colon = l.find(": ");
            if (colon != std::string::npos && !isNodesLine(l)) {
                d.moves.push_back(l.substr(0, colon));
                d.sum += std::stoull(l.substr(colon + 2));
            }
            if (isNodesLine(l)) d.blankBeforeTotal = i > 0 && lines[i - 1].empty();
        }
        return d;
    }
    void TearDown() override {
        if (!engine) return;
        // go perft gives no move; the engine goes on answering.
        const size_t from = engine->mark();
        engine->send("isready");
        EXPECT_NE(engine->waitFor(isReady, WAIT_SECONDS), "");
        for (const std::string& line : engine->linesSince(from)) EXPECT_FALSE(isBestMove(line)) << line;
        for (const std::string& line : engine->lines()) EXPECT_EQ(line.find("Sanitizer"), std::string::npos) << line;
    }
    std::unique_ptr<LiveEngine> engine;
};

bool listed(const std::vector<std::string>& moves, const std::string& move) {
    for (const std::string& m : moves)
        if (m == move) return true;
    return false;
}

// Published totals (and the first ply's count of moves); castling in the
// game's words: the king's step in chess, the king taking its rook in Chess960;
// every promotion, as the laws allow.
TEST_P(Chess960FrontEnds, GoPerftInBothGames) {
    struct Case {
        bool chess960;
        const char* position;
        int depth;
        unsigned long long total;
        size_t rootMoves;
        std::vector<std::string> named;  // moves the first ply must list
    };
    const Case cases[] = {
        {false, "position startpos", 4, 197281, 20, {}},
        {false, "position fen r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq - 0 1", 1, 16, 16, {"e1g1", "e1c1"}},
        // Castlings whose rook is attacked count, as the laws have it.
        {false, "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862, 48,
         {"e1g1", "e1c1"}},
        // Every promotion counts, on the first ply and below it.
        {false, "position fen r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467, 6, {}},
        {false, "position fen rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379, 44,
         {"d7c8q", "d7c8r", "d7c8b", "d7c8n"}},
        {true, "position fen r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq - 0 1", 1, 16, 16, {"e1h1", "e1a1"}},
        {true, "position fen bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 4, 326672, 21, {}},
        {true, "position fen b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRKRB w GE - 1 9", 4, 273318, 20, {"f1g1"}},
        {true, "position fen rk5r/pp4pp/8/8/8/8/PP4PP/RK5R w HAha - 0 1", 4, 99262, 17, {"b1a1", "b1h1"}},
        {true, "position fen 1r3rkr/8/8/8/8/8/8/1R3RKR w HFhf - 0 1", 3, 20572, 29, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        startUci(c.chess960);
        const Divide d = goPerft(c.position, c.depth);
        EXPECT_FALSE(d.refused);
        EXPECT_EQ(d.total, c.total);
        EXPECT_EQ(d.sum, d.total);
        EXPECT_EQ(d.moves.size(), c.rootMoves);
        EXPECT_TRUE(d.blankBeforeTotal);
        for (const std::string& move : c.named) EXPECT_TRUE(listed(d.moves, move)) << move;
        TearDown();
    }
}

// Castling read in a position's moves lands where a set-up of the castled
// position stands: the same counts below it.
TEST_P(Chess960FrontEnds, CastlingWordsInPositionsAndAnswers) {
    startUci(true);
    struct Case {
        std::string played, castled;
    };
    const Case cases[] = {
        {"position fen rk5r/pp4pp/8/8/8/8/PP4PP/RK5R w HAha - 0 1 moves b1a1 b8a8",
         "position fen 2kr3r/pp4pp/8/8/8/8/PP4PP/2KR3R w - - 2 2"},
        {"position fen b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRKRB w GE - 1 9 moves f1g1",
         "position fen b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRRKB b - - 2 9"},
        {"position fen " + ForcedCastling + " moves g1h1", "position fen b1k2r2/8/8/8/8/7p/7P/5RK1 b - - 1 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.played);
        const Divide played = goPerft(c.played, 3), castled = goPerft(c.castled, 3);
        EXPECT_FALSE(played.refused);
        EXPECT_GT(played.total, 0u);
        EXPECT_EQ(played.total, castled.total);
    }
    // The one legal move, in the thinking lines and the bestmove.
    const size_t from = engine->mark();
    engine->send("position fen " + ForcedCastling);
    engine->send("go depth 3");
    EXPECT_EQ(engine->waitFor(isBestMove, WAIT_SECONDS).rfind("bestmove g1h1", 0), 0u);
    int lines = 0;
    for (const std::string& l : engine->linesSince(from)) {
        if (l.rfind("info depth", 0) != 0 || l.find(" pv ") == std::string::npos) continue;
        EXPECT_NE(l.find(" pv g1h1"), std::string::npos) << l;
        lines++;
    }
    EXPECT_GT(lines, 0);
}

// A book of chess's start answers a chess game's first move, never a Chess960
// game's, even from chess's own start.
TEST_P(Chess960FrontEnds, NoBookInChess960) {
    const TestBook book("book.bin", bookRecord(INITIAL_BOOK_KEY, bookMove(12, 28), 10));
    ASSERT_FALSE(book.path.empty());
    for (bool chess960 : {false, true}) {
        startUci(chess960, {"--uci", "--book", book.path});
        const size_t from = engine->mark();
        engine->send("position startpos");
        engine->send("go wtime 2000 btime 2000");
        EXPECT_NE(engine->waitFor(isBestMove, WAIT_SECONDS), "");
        bool fromBook = false;
        for (const std::string& l : engine->linesSince(from)) fromBook |= l == "info string book move e2e4";
        EXPECT_EQ(fromBook, !chess960);
    }
}

// new starts chess, variant fischerandom after it Chess960: castling is sent
// as O-O and taken as O-O-O or as the king taking its rook; set-ups in X-FEN
// and Shredder letters.
TEST_P(Chess960FrontEnds, XboardFischerandom) {
    const std::string input =
        "xboard\nprotover 2\nnew\nvariant fischerandom\nsetboard b1k2r2/8/8/8/8/7p/7P/6KR w K - 0 1\n"
        "sd 3\ngo\n"
        "new\nvariant fischerandom\nsetboard rk5r/pp4pp/8/8/8/8/PP4PP/RK5R w HAha - 0 1\nforce\n"
        "usermove O-O-O\nusermove b8a8\n"
        "new\nforce\nusermove O-O\nquit\n";
    const EngineRun run = runPaced(GetParam(), input, int(WAIT_SECONDS), nullptr, {"--xboard", "--no-book"});
    EXPECT_EQ(run.exitStatus, 0);
    std::vector<std::string> moves, illegal, diagram;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("move ", 0) == 0) moves.push_back(line.substr(5));
        if (line.rfind("Illegal move", 0) == 0) illegal.push_back(line);
        if (line.rfind("###", 0) == 0) diagram.clear();
        diagram.push_back(line);
    }
    EXPECT_NE(run.output.find("feature variants=\"normal,fischerandom\""), std::string::npos);
    EXPECT_EQ(moves, std::vector<std::string>{"O-O"});
    // Only the chess game, after new, refuses O-O.
    EXPECT_EQ(illegal, std::vector<std::string>{"Illegal move: O-O"});
    // The diagram after both castlings, before new set up chess's start again.
    const size_t castled = run.output.rfind("#8 --kr---r");
    EXPECT_NE(castled, std::string::npos);
    EXPECT_NE(run.output.find("#1 --KR---R", castled), std::string::npos);
}

const auto BuildName = [](const testing::TestParamInfo<const char*>& param) {
    return std::string(param.index == 0 ? "tarnok64" : "tarnok32");
};
INSTANTIATE_TEST_SUITE_P(BothBuilds, Chess960FrontEnds, ::testing::Values(TARNOK64_PATH, TARNOK32_PATH), BuildName);

}  // namespace
