// The front-end mode listens while it thinks: move now, quit at once, lines
// that change the game, analysis, pondering, hint, bk and the options, each
// driven live as a front end drives it. Latencies are measured in the
// processor time the engine spends, not on the wall clock, so a loaded
// machine does not make them fail.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "live_engine.h"
#include "reference_board.h"
#include "test_book.h"

namespace {

const std::regex ThinkingLine(R"((\d+) (-?\d+) (\d+) (\d+) ([a-h][1-8][a-h][1-8][qrbn]?)((?: [a-h][1-8][a-h][1-8][qrbn]?)*))");
bool isThinking(const std::string& line) { return std::regex_match(line, ThinkingLine); }
bool isMove(const std::string& line) { return line.rfind("move ", 0) == 0; }

// A reference board read from FEN as the mode reads it (castling by letter).
RefBoard boardOf(const std::string& fen) {
    RefBoard b;
    std::istringstream in(fen);
    std::string placement, side = "w", castling = "-";
    in >> placement >> side >> castling;
    placePieces(b, placement);
    b.side = side == "b";
    for (int i = 0; i < 4; i++) b.rights[i] = castling.find("KQkq"[i]) != std::string::npos;
    return b;
}
const RefBoard Initial = boardOf("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");

// The diagram last printed before the end of the lines.
std::string lastDiagram(const std::vector<std::string>& lines) {
    for (size_t i = lines.size(); i-- > 0;)
        if (lines[i] == "###ABCDEFGH###" && i + 8 < lines.size()) {
            std::string text;
            for (size_t j = i; j <= i + 8; j++) text += lines[j] + "\n";
            return text;
        }
    return "";
}

size_t countOf(const std::vector<std::string>& lines, bool (*matches)(const std::string&)) {
    size_t n = 0;
    for (const std::string& l : lines) n += matches(l);
    return n;
}

// Reads on until the lines from a mark show what a check needs (a loaded
// machine may take its time), for a minute at most.
void readUntil(LiveEngine& e, size_t from, const std::function<bool(const std::vector<std::string>&)>& enough) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!enough(e.linesSince(from)) && std::chrono::steady_clock::now() < deadline) e.readFor(0.1);
}
// Thinking lines after the move's diagram, at least wanted of them.
bool thinkingAfterDiagram(const std::vector<std::string>& lines, size_t wanted) {
    const auto at = std::find(lines.begin(), lines.end(), "###ABCDEFGH###");
    return at != lines.end() && countOf(std::vector<std::string>(at, lines.end()), isThinking) >= wanted;
}

class Listening : public ::testing::TestWithParam<const char*> {
  protected:
    // An engine in the mode after the hand-shake, without a book.
    LiveEngine& start(const std::vector<std::string>& extraArguments = {}) {
        std::vector<std::string> arguments = {"--xboard"};
        arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
        if (extraArguments.empty()) arguments.push_back("--no-book");
        engine.reset(new LiveEngine(GetParam(), arguments));
        engine->send("xboard");
        engine->send("protover 2");
        EXPECT_NE(engine->waitForPrefix("feature done=1"), "");
        return *engine;
    }
    // A sanitizer build reports on the engine's own output.
    void TearDown() override {
        if (!engine) return;
        for (const std::string& line : engine->lines()) EXPECT_EQ(line.find("Sanitizer"), std::string::npos) << line;
    }
    std::unique_ptr<LiveEngine> engine;
};

TEST_P(Listening, MoveNowAndQuitActAtOnce) {
    LiveEngine& e = start();
    for (const char* line : {"new", "post", "st 30", "usermove e2e4"}) e.send(line);
    ASSERT_NE(e.waitFor(isThinking), "");  // the search runs
    e.readFor(0.3);
    double before = e.processorSeconds();
    e.send("?");
    const std::string move = e.waitFor(isMove, 30);
    ASSERT_NE(move, "");
    EXPECT_LT(e.processorSeconds() - before, ACTION_SECONDS) << "processor seconds between ? and the move";
    EXPECT_TRUE(contains(legalMoves(applyMove(Initial, "e2e4")), move.substr(5))) << move;
    // quit in the middle of a search of thirty seconds.
    e.send("go");
    ASSERT_NE(e.waitFor(isThinking), "");
    e.readFor(0.3);
    before = e.processorSeconds();
    e.send("quit");
    const double total = e.waitForExit(30);
    ASSERT_GE(total, 0) << "the engine did not end";
    EXPECT_EQ(e.exitStatus(), 0);
    EXPECT_LT(total - before, ACTION_SECONDS) << "processor seconds between quit and the end";
}

TEST_P(Listening, EndOfInputEndsTheSearchAtOnce) {
    LiveEngine& e = start();
    for (const char* line : {"new", "st 30", "go"}) e.send(line);
    e.readFor(0.5);
    const double before = e.processorSeconds();
    e.close();
    const double total = e.waitForExit(30);
    ASSERT_GE(total, 0);
    EXPECT_EQ(e.exitStatus(), 0);
    EXPECT_LT(total - before, ACTION_SECONDS);
}

// Lines that change the game, sent while the engine thinks on its own move:
// the search ends without a move, and the line then takes effect; engine and
// front end agree on the position (the diagram shows it).
TEST_P(Listening, LinesThatChangeTheGameEndTheSearchWithoutAMove) {
    struct Case {
        std::vector<std::string> during;
        RefBoard after;
    };
    const RefBoard e4 = applyMove(Initial, "e2e4");
    const Case cases[] = {
        {{"force", "ping 2", "usermove e7e5"}, applyMove(e4, "e7e5")},
        {{"new"}, Initial},
        {{"setboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1"}, boardOf("4k3/8/8/8/8/8/8/4K2R w K - 0 1")},
        {{"undo"}, Initial},
        {{"remove"}, Initial},
        {{"result 1-0 {White resigns}", "force", "usermove c7c5"}, applyMove(e4, "c7c5")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.during[0]);
        LiveEngine& e = start();
        for (const char* line : {"new", "post", "st 30", "usermove e2e4"}) e.send(line);
        ASSERT_NE(e.waitFor(isThinking), "");
        const size_t from = e.mark();
        for (const std::string& line : c.during) e.send(line);
        e.send("ping 77");
        ASSERT_NE(e.waitForPrefix("pong 77", 30), "");
        const std::vector<std::string> lines = e.linesSince(from);
        EXPECT_EQ(countOf(lines, isMove), 0u);
        EXPECT_EQ(lastDiagram(e.lines()), diagram(c.after));
        if (c.during.size() > 1 && c.during[1] == "ping 2") {
            EXPECT_LT(std::find(lines.begin(), lines.end(), "pong 2") - lines.begin(),
                      std::find(lines.begin(), lines.end(), "pong 77") - lines.begin());
        }
    }
}

// Lines that disturb nothing are carried out during the search, which goes
// on to its move; a ping is answered after the move.
TEST_P(Listening, HarmlessLinesLeaveTheSearchAlone) {
    LiveEngine& e = start();
    for (const char* line : {"new", "post", "st 1", "usermove e2e4"}) e.send(line);
    ASSERT_NE(e.waitFor(isThinking), "");
    for (const char* line : {"time 6000", "otim 6000", "hard", "easy", "ping 5", "computer"}) e.send(line);
    const size_t from = e.mark();
    ASSERT_NE(e.waitForPrefix("pong 5", 30), "");
    const std::vector<std::string> lines = e.linesSince(from);
    const auto move = std::find_if(lines.begin(), lines.end(), isMove);
    ASSERT_NE(move, lines.end());
    EXPECT_LT(move - lines.begin(), std::find(lines.begin(), lines.end(), "pong 5") - lines.begin());
    // nopost during a search: its thinking stops at once.
    for (const char* line : {"st 2", "go"}) e.send(line);
    ASSERT_NE(e.waitFor(isThinking), "");
    e.send("nopost");
    e.readFor(0.2);
    const size_t quiet = e.mark();
    ASSERT_NE(e.waitFor(isMove, 30), "");
    EXPECT_EQ(countOf(e.linesSince(quiet), isThinking), 0u);
}

// cores 4: the same listening with four threads. Move now is prompt (the
// processor time of all threads counts), thinking lines count the nodes of
// all threads (more a second than one thread: four threads that share their
// work may need fewer nodes for a depth), analysis ends when asked, and a
// ponder hit is answered.
TEST_P(Listening, FourCoresListenAsOne) {
    LiveEngine& e = start();
    const int threads = std::min(4, std::max(1, int(std::thread::hardware_concurrency())));
    e.send("cores " + std::to_string(threads));
    for (const char* line : {"new", "post", "st 30", "usermove e2e4"}) e.send(line);
    ASSERT_NE(e.waitFor(isThinking), "");
    e.readFor(0.3);
    const double before = e.processorSeconds();
    e.send("?");
    const std::string move = e.waitFor(isMove, 30);
    ASSERT_NE(move, "");
    EXPECT_LT(e.processorSeconds() - before, ACTION_SECONDS * threads) << "processor seconds between ? and the move";
    EXPECT_TRUE(contains(legalMoves(applyMove(Initial, "e2e4")), move.substr(5))) << move;
    // The nodes to depth 12 of the initial position, on one thread and on
    // four (deep enough for the helpers to have told their counts), for the
    // processor time they took: alike or a little less when the lines count
    // every thread's nodes (the threads contend a little), a
    // quarter when they count the main thread's alone.
    // (Not more nodes, nor more a second: four threads that share their work
    // may need fewer, and a loaded or sanitized run may give them less time.)
    std::smatch m;
    double perSecond[2] = {0, 0};
    for (int run = 0; run < 2; run++) {
        e.send(run == 0 ? "cores 1" : "cores " + std::to_string(threads));
        const double startedAt = e.processorSeconds();
        const size_t from = e.mark();
        for (const char* line : {"new", "sd 12", "st 100", "go"}) e.send(line);
        const std::string answer = e.waitFor(isMove, 60);
        ASSERT_NE(answer, "");
        const double used = e.processorSeconds() - startedAt;
        unsigned long nodes = 0;
        for (const std::string& l : e.linesSince(from))
            if (std::regex_match(l, m, ThinkingLine) && m[1] == "12") nodes = std::stoul(m[4]);
        ASSERT_GT(nodes, 0u);
        perSecond[run] = nodes / (used + 0.01);
        EXPECT_TRUE(contains(legalMoves(Initial), answer.substr(5))) << answer;
    }
#ifndef TARNOK_SANITIZED_PROGRAMS  // sanitized threads contend in the sanitizer's own memory, to a third
    if (threads > 1) {
        EXPECT_GT(perSecond[1], 0.5 * perSecond[0]) << "nodes a processor second, four threads against one";
    }
#else
    (void)perSecond;
#endif
    // Analysis, then exit: no more lines, no move.
    for (const char* line : {"new", "analyze"}) e.send(line);
    e.readFor(0.5);
    e.send("exit");
    e.send("ping 4");
    ASSERT_NE(e.waitForPrefix("pong 4", 10), "");
    size_t from = e.mark();
    e.readFor(0.3);
    EXPECT_EQ(countOf(e.linesSince(from), isThinking), 0u);
    // Pondering on four threads: the expected reply is answered.
    for (const char* line : {"new", "hard", "st 1", "usermove d2d4"}) e.send(line);
    ASSERT_NE(e.waitFor(isMove, 30), "");
    const std::string hint = e.waitForPrefix("Hint: ", 10);
    ASSERT_NE(hint, "");
    e.readFor(0.2);
    e.send("usermove " + hint.substr(6));
    EXPECT_NE(e.waitFor(isMove, 10), "");
}

TEST_P(Listening, AnalysisFollowsThePosition) {
    LiveEngine& e = start();
    for (const char* line : {"new", "post", "analyze"}) e.send(line);
    // Thinking lines for White, deeper and deeper, and never a move.
    size_t from = e.mark();
    e.readFor(1.0);
    readUntil(e, from, [](const std::vector<std::string>& l) { return countOf(l, isThinking) >= 4; });
    std::vector<std::string> lines = e.linesSince(from);
    ASSERT_GE(countOf(lines, isThinking), 4u);
    e.send(".");
    const std::string status = e.waitForPrefix("stat01:", 10);
    EXPECT_TRUE(std::regex_match(status, std::regex(R"(stat01: \d+ \d+ \d+ \d+ 20( [a-h][1-8][a-h][1-8])?)")))
        << status;
    // A move: the analysis starts again for Black, whose moves its lines begin
    // with, from the move's diagram on.
    from = e.mark();
    e.send("usermove e2e4");
    e.readFor(1.0);
    readUntil(e, from, [](const std::vector<std::string>& l) { return thinkingAfterDiagram(l, 1); });
    lines = e.linesSince(from);
    const auto diagramAt = std::find(lines.begin(), lines.end(), "###ABCDEFGH###");
    ASSERT_NE(diagramAt, lines.end());
    lines.erase(lines.begin(), diagramAt);
    const RefBoard e4 = applyMove(Initial, "e2e4");
    std::smatch m;
    size_t black = 0;
    for (const std::string& l : lines)
        if (std::regex_match(l, m, ThinkingLine)) black += contains(legalMoves(e4), m[5]);
    EXPECT_GT(black, 0u);
    EXPECT_EQ(black, countOf(lines, isThinking));
    // A mate is given in the protocol's form; setboard starts the analysis there.
    e.send("setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    const std::string mate = e.waitFor(
        [](const std::string& l) {
            std::smatch found;
            return std::regex_match(l, found, ThinkingLine) && found[2] == "100001" && found[5] == "a1a8";
        },
        30);
    EXPECT_NE(mate, "");
    // The mate ends that analysis; asked for its status, the engine still answers.
    ASSERT_NE(e.waitForPrefix("# search:", 30), "");
    e.send("ping 2");
    ASSERT_NE(e.waitForPrefix("pong 2", 10), "");
    e.send(".");
    const std::string ended = e.waitForPrefix("stat01:", 10);
    EXPECT_TRUE(std::regex_match(ended, std::regex(R"(stat01: \d+ \d+ \d+ 0 17)"))) << ended;
    e.send("exit");
    e.send("ping 3");
    ASSERT_NE(e.waitForPrefix("pong 3", 10), "");
    from = e.mark();
    e.readFor(0.5);
    EXPECT_EQ(countOf(e.linesSince(from), isThinking), 0u);
    EXPECT_EQ(countOf(e.lines(), isMove), 0u);
}

// "." in an analysis with nothing to search (a side mated or stalemated, or
// every move left out) gives that analysis's own figures: the time since it
// began, no node, depth 0, no move; never those of the analysis before it.
TEST_P(Listening, StatusOfAnAnalysisWithNothingToSearch) {
    const std::regex Idle(R"(stat01: (\d+) 0 0 0 0)");
    struct Case {
        const char* name;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"mated", {"setboard R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1"}},
        {"stalemated", {"setboard k7/8/1Q6/8/8/8/8/K7 b - - 0 1"}},
        {"every move left out", {"setboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "exclude all"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveEngine& e = start();
        // First an analysis that searches some plies deep, over 20 moves.
        for (const char* line : {"new", "post", "analyze"}) e.send(line);
        ASSERT_NE(e.waitFor([](const std::string& l) {
                      std::smatch m;
                      return std::regex_match(l, m, ThinkingLine) && std::stoi(m[1]) >= 3;
                  }),
                  "");
        for (const std::string& line : c.lines) e.send(line);
        e.send(".");
        std::smatch m;
        const std::string first = e.waitForPrefix("stat01:", 10);
        ASSERT_TRUE(std::regex_match(first, m, Idle)) << first;
        const int began = std::stoi(m[1]);
        // A second later by the engine's clock too: it answered the first before the wait.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        e.send(".");
        const std::string later = e.waitForPrefix("stat01:", 10);
        ASSERT_TRUE(std::regex_match(later, m, Idle)) << later;
        EXPECT_GE(std::stoi(m[1]) - began, 100) << first << " then " << later;
        e.send("exit");
    }
}

// The mode reads a line whole, however long: no part of it becomes a command
// of its own; and one longer than it reads (a megabyte) is refused, once.
TEST_P(Listening, ALineIsReadWhole) {
    LiveEngine& e = start();
    // 255 characters before the move word: the console would play e2e4.
    for (const std::string& line : {std::string("new"), "name " + std::string(250, 'x') + "e2e4", std::string("sd 1"),
                                    std::string("go")})
        e.send(line);
    const std::string played = e.waitFor(isMove, 30);
    EXPECT_TRUE(contains(legalMoves(Initial), played.substr(5))) << played;  // White's move: e2e4 was not played
    std::string flood = "name";
    while (flood.size() <= (1u << 20)) flood += " e2e4";
    const size_t from = e.mark();
    e.send(flood);
    e.send("ping 5");
    ASSERT_NE(e.waitForPrefix("pong 5", 30), "");
    const std::vector<std::string> said = e.linesSince(from);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0], "Error (line too long): name");
}

// The longest line both front-end modes read is a megabyte, 1,048,576
// characters without its end: a command padded with blanks to exactly that
// is carried out, one a character longer is refused whole, once.
TEST_P(Listening, ALineOfAMegabyteIsReadAndNoLonger) {
    constexpr size_t LIMIT = 1 << 20;
    struct Case {
        const char* mode;
        const char* command;  // padded to the length
        const char* answer;   // to the command
        const char* refusal;  // to the line one character too long
        const char* marker;   // sent after it, and its answer
        const char* markerAnswer;
    };
    const Case cases[] = {
        {"--xboard", "ping 7", "pong 7", "Error (line too long): ping", "ping 8", "pong 8"},
        {"--uci", "uci", "uciok", "info string line too long (over 1048576 characters), ignored: uci", "isready",
         "readyok"},
    };
    for (const Case& c : cases) {
        for (const size_t length : {LIMIT, LIMIT + 1}) {
            SCOPED_TRACE(::testing::Message() << c.mode << ", " << length << " characters");
            LiveEngine e(GetParam(), {c.mode, "--no-book"});
            e.send(c.marker);
            ASSERT_NE(e.waitForPrefix(c.markerAnswer, 30), "");
            std::string line = c.command;
            line.resize(length, ' ');
            const size_t from = e.mark();
            e.send(line);
            e.send(c.marker);
            ASSERT_NE(e.waitForPrefix(c.markerAnswer, 30), "");
            const std::vector<std::string> said = e.linesSince(from);
            const bool answered = std::find(said.begin(), said.end(), c.answer) != said.end();
            const bool refused = std::find(said.begin(), said.end(), c.refusal) != said.end();
            EXPECT_EQ(answered, length == LIMIT);
            EXPECT_EQ(refused, length > LIMIT);
            if (length > LIMIT) {
                EXPECT_EQ(said.size(), 2u);  // the refusal and the marker's answer
            }
        }
    }
}

// In analysis, exclude leaves a root move out and include brings it back;
// include all brings every move back. Each starts the analysis again, from
// depth 1: the lines from there on are the new analysis's.
TEST_P(Listening, ExcludeAndIncludeShapeTheAnalysis) {
    LiveEngine& e = start();
    for (const char* line : {"new", "post", "setboard 4k3/8/8/3q4/8/8/3R4/3K4 w - - 0 1", "analyze"}) e.send(line);
    auto movesAfter = [&](const std::string& command) {
        e.waitFor([](const std::string&) { return false; }, 0);  // past what has been read
        const size_t from = e.mark();
        if (!command.empty()) e.send(command);
        // However loaded the machine: a line of the analysis (of the new one,
        // its depth 1, after a command) first, then what follows it a while.
        bool (*const any)(const std::string&) = [](const std::string& l) { return std::regex_match(l, ThinkingLine); };
        bool (*const first)(const std::string&) = [](const std::string& l) {
            std::smatch m;
            return std::regex_match(l, m, ThinkingLine) && m[1] == "1";
        };
        EXPECT_NE(e.waitFor(command.empty() ? any : first, 60), "") << command;
        e.readFor(0.8);
        std::vector<std::string> moves;
        bool restarted = command.empty();
        std::smatch m;
        for (const std::string& l : e.linesSince(from))
            if (std::regex_match(l, m, ThinkingLine)) {
                restarted = restarted || m[1] == "1";
                if (restarted) moves.push_back(m[5]);
            }
        return moves;
    };
    std::vector<std::string> moves = movesAfter("");
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back(), "d2d5");  // the queen
    moves = movesAfter("exclude d2d5");
    ASSERT_FALSE(moves.empty());
    for (const std::string& move : moves) EXPECT_NE(move, "d2d5");
    moves = movesAfter("include all");
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back(), "d2d5");
    e.send("exit");
}

// A mate found in one search and met again in the next is as far as it
// really is: the table keeps it counted from the node that found it.
TEST_P(Listening, MateDistancesHoldAcrossSearches) {
    LiveEngine& e = start();
    for (const char* line : {"new", "post", "setboard 7k/8/8/8/8/8/8/RR4K1 w - - 0 1", "analyze"}) e.send(line);
    e.readFor(1.0);
    const size_t from = e.mark();
    e.send("usermove a1a7");  // Black is mated in one: b1b8
    e.readFor(1.0);
    readUntil(e, from, [](const std::vector<std::string>& l) { return thinkingAfterDiagram(l, 4); });
    e.send("exit");
    // The lines from the move's diagram on are Black's.
    std::vector<std::string> lines = e.linesSince(from);
    const auto diagramAt = std::find(lines.begin(), lines.end(), "###ABCDEFGH###");
    ASSERT_NE(diagramAt, lines.end());
    lines.erase(lines.begin(), diagramAt);
    std::smatch m;
    size_t checked = 0;
    for (const std::string& l : lines)
        if (std::regex_match(l, m, ThinkingLine) && std::stoi(m[1]) >= 2) {
            EXPECT_EQ(m[2], "-100001") << l;
            checked++;
        }
    EXPECT_GE(checked, 3u);
}

TEST_P(Listening, PonderingThinksOnTheExpectedReply) {
    LiveEngine& e = start();
    for (const char* line : {"new", "hard", "post", "st 1", "usermove e2e4"}) e.send(line);
    ASSERT_NE(e.waitFor(isMove, 30), "");
    // It names the reply it expects and thinks on it.
    const std::string hint = e.waitForPrefix("Hint: ", 10);
    ASSERT_NE(hint, "");
    ASSERT_NE(e.waitFor(isThinking), "");
    // While it ponders a ping is answered at once, without a move.
    size_t from = e.mark();
    e.send("ping 8");
    ASSERT_NE(e.waitForPrefix("pong 8", 5), "");
    EXPECT_EQ(countOf(e.linesSince(from), isMove), 0u);
    // The expected move comes: the answer comes on the clock from then on.
    from = e.mark();
    e.send("usermove " + hint.substr(6));
    ASSERT_NE(e.waitFor(isMove, 10), "");
    const std::vector<std::string> answered = e.linesSince(from);
    // The diagram of the user's move, then that of the answer.
    EXPECT_EQ(std::count(answered.begin(), answered.end(), "###ABCDEFGH###"), 2);
    // Another move than the expected one: a search of its own, then its move.
    const std::string next = e.waitForPrefix("Hint: ", 10);
    ASSERT_NE(next, "");
    e.send("force");
    e.send("ping 9");
    ASSERT_NE(e.waitForPrefix("pong 9", 10), "");
    // easy: no pondering after the next move.
    for (const char* line : {"easy", "new", "st 0.5", "usermove d2d4"}) e.send(line);
    ASSERT_NE(e.waitFor(isMove, 30), "");
    from = e.mark();
    e.readFor(0.5);
    EXPECT_EQ(countOf(e.linesSince(from), isThinking), 0u);
}

TEST_P(Listening, AMoveOtherThanTheExpectedOneIsAnsweredByASearch) {
    LiveEngine& e = start();
    for (const char* line : {"new", "hard", "post", "st 0.5", "usermove e2e4"}) e.send(line);
    ASSERT_NE(e.waitFor(isMove, 30), "");
    const std::string hint = e.waitForPrefix("Hint: ", 10);
    ASSERT_NE(hint, "");
    // The engine plays Black; White's first move other than the hint.
    const RefBoard before = applyMove(Initial, "e2e4");
    std::string reply, blackMove;
    for (size_t i = e.lines().size(); i-- > 0;)
        if (isMove(e.lines()[i])) {
            blackMove = e.lines()[i].substr(5);
            break;
        }
    const RefBoard position = applyMove(before, blackMove);
    for (const std::string& m : legalMoves(position))
        if (m != hint.substr(6)) {
            reply = m;
            break;
        }
    e.send("usermove " + reply);
    const std::string answer = e.waitFor(isMove, 30);
    ASSERT_NE(answer, "");
    EXPECT_TRUE(contains(legalMoves(applyMove(position, reply)), answer.substr(5))) << answer;
    EXPECT_EQ(lastDiagram(e.lines()), diagram(applyMove(applyMove(position, reply), answer.substr(5))));
}

TEST_P(Listening, HintBookAndOptions) {
    // Two moves for the initial position: e2e4 (weight 30) and d2d4 (10).
    const TestBook book("two.bin", bookRecord(INITIAL_BOOK_KEY, bookMove(12, 28), 30) +
                                       bookRecord(INITIAL_BOOK_KEY, bookMove(11, 27), 10));
    ASSERT_NE(book.path, "");
    const std::string& path = book.path;
    LiveEngine& e = start({"--book", path});
    const std::vector<std::string>& all = e.lines();
    EXPECT_NE(std::find(all.begin(), all.end(), "feature option=\"Book File -file " + path + "\""), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), "feature option=\"Use Book -check 1\""), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), "feature option=\"Clear Hash -button\""), all.end());
    for (const char* line : {"new", "bk", "ping 1"}) e.send(line);
    size_t from = e.mark();
    ASSERT_NE(e.waitForPrefix("pong 1"), "");
    std::vector<std::string> lines = e.linesSince(from);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\te2e4 75% (weight 30)"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\td2d4 25% (weight 10)"), lines.end());
    // Without the book the first move is searched; with it, from the book.
    for (const char* line : {"option Use Book=0", "post", "st 0.3", "go"}) e.send(line);
    from = e.mark();
    ASSERT_NE(e.waitFor(isMove, 30), "");
    EXPECT_GT(countOf(e.linesSince(from), isThinking), 0u);
    for (const char* line : {"option Use Book=1", "new", "go"}) e.send(line);
    EXPECT_EQ(e.waitFor(isMove, 30), "move e2e4");
    // After its move the hint is a legal reply.
    for (const char* line : {"hint", "option Clear Hash", "option No Such=1", "ping 2"}) e.send(line);
    from = e.mark();
    ASSERT_NE(e.waitForPrefix("pong 2"), "");
    lines = e.linesSince(from);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Error (unknown option): No Such"), lines.end());
    for (const std::string& l : lines) {
        if (l.rfind("Hint: ", 0) != 0) continue;
        EXPECT_TRUE(contains(legalMoves(applyMove(Initial, "e2e4")), l.substr(6))) << l;
    }
    // Another book file; then none.
    for (const char* line : {"option Book File=/nonexistent/book.bin", "new", "bk", "ping 3"}) e.send(line);
    from = e.mark();
    ASSERT_NE(e.waitForPrefix("pong 3"), "");
    lines = e.linesSince(from);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\tno book moves for this position"), lines.end());
}

// After a book move, and after a move played at once, the table may know
// nothing of the position: the hint and the reply to ponder on still come
// (from the book, or from a short search).
TEST_P(Listening, HintAndPonderingAfterABookMoveAndAMoveNow) {
    const TestBook book("a2a3.bin", bookRecord(INITIAL_BOOK_KEY, bookMove(8, 16), 10));
    ASSERT_NE(book.path, "");
    LiveEngine& e = start({"--book", book.path});
    const RefBoard afterA3 = applyMove(Initial, "a2a3");
    for (const char* line : {"new", "hard", "post", "st 1", "go"}) e.send(line);
    ASSERT_EQ(e.waitFor(isMove, 30), "move a2a3");
    std::string hint = e.waitForPrefix("Hint: ", 10);  // pondering on it
    ASSERT_NE(hint, "");
    EXPECT_TRUE(contains(legalMoves(afterA3), hint.substr(6))) << hint;
    e.send("hint");
    EXPECT_EQ(e.waitForPrefix("Hint: ", 10), hint);  // the move it waits for
    // A move now, a moment into a long search.
    for (const char* line : {"easy", "new", "hard", "post", "st 60", "usermove e2e4"}) e.send(line);
    // The search's own header first: the ponder search before it thought aloud too.
    ASSERT_NE(e.waitForPrefix("#NPS", 30), "");
    ASSERT_NE(e.waitFor(isThinking, 30), "");
    e.send("?");
    const std::string played = e.waitFor(isMove, 10);
    ASSERT_NE(played, "");
    const RefBoard after = applyMove(applyMove(Initial, "e2e4"), played.substr(5));
    hint = e.waitForPrefix("Hint: ", 10);
    ASSERT_NE(hint, "");
    EXPECT_TRUE(contains(legalMoves(after), hint.substr(6))) << hint;
    // Idle, the hint is known as well.
    for (const char* line : {"easy", "new", "force", "usermove e2e4", "hint"}) e.send(line);
    hint = e.waitForPrefix("Hint: ", 10);
    EXPECT_TRUE(contains(legalMoves(applyMove(Initial, "e2e4")), hint.substr(6))) << hint;
}

// KDE Knights as it plays: no protover, no post, its moves bare, a book
// answer and then a searched one, at its "Hard" level's depth. It takes every
// line that names a move for a move, so nothing but comments and move lines
// may come. Nor do pondering and analysis print a line unasked without post;
// hint and "." still answer, and post turns the lines on while they run.
TEST_P(Listening, WithoutPostNothingComesUnasked) {
    constexpr uint64_t AFTER_E4_BOOK_KEY = 0x823c9b50fd114196ull;  // the Polyglot key after 1. e4
    const TestBook book("c5.bin", bookRecord(AFTER_E4_BOOK_KEY, bookMove(50, 34), 10));  // c7c5
    ASSERT_NE(book.path, "");
    engine.reset(new LiveEngine(GetParam(), {"--xboard", "--book", book.path}));
    LiveEngine& e = *engine;
    for (const char* line : {"xboard", "e2e4"}) e.send(line);
    ASSERT_EQ(e.waitFor(isMove, 30), "move c7c5");
    for (const char* line : {"depth 4", "sd 4", "memory 32", "d1h5"}) e.send(line);
    const std::string answer = e.waitFor(isMove, 60);
    ASSERT_NE(answer, "");
    const RefBoard qh5 = applyMove(applyMove(applyMove(Initial, "e2e4"), "c7c5"), "d1h5");
    EXPECT_TRUE(contains(legalMoves(qh5), answer.substr(5))) << answer;
    for (const std::string& l : e.lines()) EXPECT_TRUE(l.empty() || l[0] == '#' || isMove(l)) << l;

    // Pondering after the engine's move: no "Hint:" of its own, no lines.
    for (const char* line : {"new", "hard", "st 0.3", "usermove d2d4"}) e.send(line);
    ASSERT_NE(e.waitFor(isMove, 30), "");
    size_t from = e.mark();
    e.readFor(1.0);
    for (const std::string& l : e.linesSince(from)) EXPECT_TRUE(l.empty() || l[0] == '#') << l;
    e.send("hint");
    EXPECT_NE(e.waitForPrefix("Hint: ", 10), "");
    from = e.mark();
    e.send("post");
    readUntil(e, from, [](const std::vector<std::string>& l) { return countOf(l, isThinking) > 0; });
    EXPECT_GT(countOf(e.linesSince(from), isThinking), 0u) << "post while pondering";

    // Analysis: the status line on ".", thinking lines only after post.
    for (const char* line : {"easy", "nopost", "new", "analyze"}) e.send(line);
    e.send("ping 1");
    ASSERT_NE(e.waitForPrefix("pong 1", 10), "");
    from = e.mark();
    e.readFor(1.0);
    EXPECT_EQ(countOf(e.linesSince(from), isThinking), 0u);
    e.send(".");
    EXPECT_NE(e.waitForPrefix("stat01:", 10), "");
    from = e.mark();
    e.send("post");
    readUntil(e, from, [](const std::vector<std::string>& l) { return countOf(l, isThinking) > 0; });
    EXPECT_GT(countOf(e.linesSince(from), isThinking), 0u) << "post in analysis";
    e.send("exit");
}

const auto BuildName = [](const testing::TestParamInfo<const char*>& param) {
    return std::string(param.index == 0 ? "tarnok64" : "tarnok32");
};
INSTANTIATE_TEST_SUITE_P(BothBuilds, Listening, ::testing::Values(TARNOK64_PATH, TARNOK32_PATH), BuildName);

}  // namespace
