// When the book answers in the front-end mode (--xboard): the engine's own
// move in a game, at full strength or at a chosen one; not while the user
// has asked for several lines (MultiPV), nor in analysis. Driven live, as
// xboard drives it, with a book of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "live_engine.h"
#include "test_book.h"

namespace {

const std::regex ThinkingLine(
    R"((\d+) (-?\d+) (\d+) (\d+) ([a-h][1-8][a-h][1-8][qrbn]?)((?: [a-h][1-8][a-h][1-8][qrbn]?)*))");
bool isMove(const std::string& line) { return line.rfind("move ", 0) == 0; }
bool isThinking(const std::string& line) { return std::regex_match(line, ThinkingLine); }

// What the engine showed for one search: its book note, and its thinking
// lines counted by depth.
struct Shown {
    bool bookNote = false;
    std::map<int, int> linesAtDepth;
    int mostLines() const {
        int most = 0;
        for (const auto& [depth, count] : linesAtDepth) most = std::max(most, count);
        return most;
    }
};

Shown shownSince(const LiveEngine& e, size_t from) {
    Shown s;
    std::smatch m;
    for (const std::string& l : e.linesSince(from)) {
        s.bookNote |= l.rfind("# Bookmove:", 0) == 0;
        if (std::regex_match(l, m, ThinkingLine)) s.linesAtDepth[std::stoi(m[1])]++;
    }
    return s;
}

class XboardBook : public ::testing::TestWithParam<const char*> {
  protected:
    // A book of one record for the initial position: e2e4.
    XboardBook() : book("one.bin", bookRecord(INITIAL_BOOK_KEY, bookMove(12, 28), 9)) {}
    LiveEngine& start() {
        engine.reset(new LiveEngine(GetParam(), {"--xboard", "--book", book.path}));
        for (const char* line : {"xboard", "protover 2"}) engine->send(line);
        EXPECT_NE(engine->waitForPrefix("feature done=1"), "");
        for (const char* line : {"post", "st 0.3"}) engine->send(line);
        return *engine;
    }
    // The engine's move as White from the initial position, and what it showed.
    std::string firstMove(Shown* shown) {
        const size_t from = engine->mark();
        for (const char* line : {"new", "go"}) engine->send(line);
        const std::string move = engine->waitFor(isMove, 60);
        *shown = shownSince(*engine, from);
        return move;
    }
    void TearDown() override {
        if (!engine) return;
        for (const std::string& line : engine->lines()) EXPECT_EQ(line.find("Sanitizer"), std::string::npos) << line;
    }
    const TestBook book;
    std::unique_ptr<LiveEngine> engine;
};

// The game move comes from the book with one line, at full strength and at a
// chosen one (which searches four lines of its own); with MultiPV above 1
// the engine searches and shows that many lines a depth.
TEST_P(XboardBook, SeveralLinesAreSearchedAndAGameMoveIsTheBooks) {
    ASSERT_NE(book.path, "");
    start();
    struct Case {
        const char* option;
        int lines;  // the lines a depth shows at least; 0 for a book move
    };
    const Case cases[] = {
        {"option MultiPV=1", 0},
        {"option MultiPV=3", 3},
        {"option Strength (Elo)=1200", 3},  // still three lines asked for
        {"option MultiPV=1", 0},            // at 1200
        {"option Strength (Elo)=2500", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        engine->send(c.option);
        Shown shown;
        const std::string move = firstMove(&shown);
        if (!c.lines) {
            EXPECT_EQ(move, "move e2e4");
            EXPECT_TRUE(shown.bookNote);
            EXPECT_TRUE(shown.linesAtDepth.empty());
        } else {
            EXPECT_NE(move, "");
            EXPECT_FALSE(shown.bookNote);
            EXPECT_GE(shown.mostLines(), c.lines);
        }
    }
}

// Analysis searches the book's position, and shows its lines.
TEST_P(XboardBook, AnalysisSearchesABookPosition) {
    ASSERT_NE(book.path, "");
    LiveEngine& e = start();
    const size_t from = e.mark();
    for (const char* line : {"new", "analyze"}) e.send(line);
    EXPECT_NE(e.waitFor(isThinking, 60), "");
    e.send("exit");
    e.send("ping 1");
    ASSERT_NE(e.waitForPrefix("pong 1"), "");
    const std::vector<std::string> said = e.linesSince(from);
    auto bookNote = [](const std::string& l) { return l.rfind("# Bookmove:", 0) == 0; };
    EXPECT_EQ(std::count_if(said.begin(), said.end(), bookNote), 0);
    EXPECT_EQ(std::count_if(said.begin(), said.end(), isMove), 0);
}

const auto BuildName = [](const testing::TestParamInfo<const char*>& param) {
    return std::string(param.index == 0 ? "tarnok64" : "tarnok32");
};
INSTANTIATE_TEST_SUITE_P(BothBuilds, XboardBook, ::testing::Values(TARNOK64_PATH, TARNOK32_PATH), BuildName);

}  // namespace
