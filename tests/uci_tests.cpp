// The UCI mode (--uci, or the console engine's first line "uci"), driven live
// as a UCI front end drives it: the hand-shake and options, positions, every
// kind of go, stop, ponderhit, isready during a search, quit, and the info
// and bestmove lines. Latencies are measured in the engine's processor time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../bench/signature_positions.h"
#include "engine_process.h"
#include "live_engine.h"
#include "reference_board.h"
#include "test_book.h"

namespace {

const std::string Move = "[a-h][1-8][a-h][1-8][qrbn]?";
const std::regex InfoLine(
    "info depth (\\d+)(?: seldepth \\d+)? score (cp -?\\d+|mate -?\\d+)( lowerbound)? nodes (\\d+) nps \\d+ time \\d+ "
    "hashfull \\d+ pv (" +
    Move + ")((?: " + Move + ")*)");
bool isInfo(const std::string& line) { return std::regex_match(line, InfoLine); }
bool isBestMove(const std::string& line) { return line.rfind("bestmove ", 0) == 0; }

// The processors the engine offers threads for, and four of them where the machine has them.
int processors() { return std::max(1, int(std::thread::hardware_concurrency())); }
int fourThreads() { return std::min(4, processors()); }

// A reference board read from FEN (castling by letter, en passant as given).
RefBoard boardOf(const std::string& fen) {
    RefBoard b;
    std::istringstream in(fen);
    std::string placement, side = "w", castling = "-", enPassant = "-";
    in >> placement >> side >> castling >> enPassant;
    placePieces(b, placement);
    b.side = side == "b";
    for (int i = 0; i < 4; i++) b.rights[i] = castling.find("KQkq"[i]) != std::string::npos;
    if (enPassant.size() == 2) b.enPassant = squareOf(enPassant, 0);
    return b;
}
const std::string StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The move of a bestmove line.
std::string bestOf(const std::string& line) {
    std::istringstream in(line);
    std::string word, move;
    in >> word >> move;
    return move;
}

class Uci : public ::testing::TestWithParam<const char*> {
  protected:
    LiveEngine& start(const std::vector<std::string>& arguments = {"--uci", "--no-book"}) {
        return launch(GetParam(), arguments);
    }
    // The engine run by another program that starts it (a shell, env), after the hand-shake.
    LiveEngine& launch(const std::string& program, const std::vector<std::string>& arguments) {
        engine.reset(new LiveEngine(program, arguments));
        engine->send("uci");
        EXPECT_NE(engine->waitForPrefix("uciok"), "");
        return *engine;
    }
    // The bestmove of a go in a position, and the info lines before it.
    std::string best(const std::string& position, const std::string& go, std::vector<std::string>* info = nullptr) {
        const size_t from = engine->mark();
        engine->send(position);
        engine->send(go);
        const std::string line = engine->waitFor(isBestMove, 60);
        if (info) {
            info->clear();
            for (const std::string& l : engine->linesSince(from))
                if (isInfo(l)) info->push_back(l);
        }
        return line;
    }
    void TearDown() override {
        if (!engine) return;
        // No "#" lines, no diagrams, no sanitizer reports: a UCI front end reads every line.
        for (const std::string& line : engine->lines()) {
            EXPECT_NE(line.rfind('#', 0), 0u) << line;
            EXPECT_EQ(line.find("Sanitizer"), std::string::npos) << line;
        }
    }
    std::unique_ptr<LiveEngine> engine;
};

TEST_P(Uci, HandshakeAndOptions) {
    const auto started = std::chrono::steady_clock::now();
    LiveEngine& e = start();
    // At once: no speed check stands before it (the bound is generous).
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 5.0);
    const std::vector<std::string> expected = {
        "id name Tarnok 0181 KW",
        "id author the Tarnok authors",
        "option name Hash type spin default 64 min 1 max 1024",
        "option name Clear Hash type button",
        "option name Threads type spin default 1 min 1 max " + std::to_string(processors()),
        "option name Ponder type check default false",
        "option name OwnBook type check default false",
        "option name Classic search type check default false",
        "option name MultiPV type spin default 1 min 1 max 32",
        "option name UCI_LimitStrength type check default false",
        "option name UCI_Chess960 type check default false",
        "option name UCI_Elo type spin default 2500 min 1000 max 2500",
        "option name BookFile type string default <empty>",
        "option name EvalFile type string default <carried>",
        "uciok"};
    EXPECT_EQ(e.lines(), expected);
    // Names as UCI matches them (any case, with spaces); every refusal an
    // info string, and nothing changed.
    struct Case {
        std::string line;
        std::string refusal;  // "" when taken
    };
    const std::string threadsRefusal =
        "info string Threads takes a whole number from 1 to " + std::to_string(processors());
    const Case cases[] = {
        {"setoption name Hash value 16", ""},
        {"setoption name hash value 100", ""},
        {"setoption name CLEAR HASH", ""},
        {"setoption name Ponder value true", ""},
        {"setoption name OwnBook value false", ""},
        {"setoption name BookFile value <empty>", ""},
        {"setoption name Hash value 0", "info string Hash takes a whole number of megabytes from 1 to 1024"},
        {"setoption name Hash value 5000", "info string Hash takes a whole number of megabytes from 1 to 1024"},
        {"setoption name Hash value x", "info string Hash takes a whole number of megabytes from 1 to 1024"},
        {"setoption name Hash", "info string Hash takes a whole number of megabytes from 1 to 1024"},
        {"setoption name OwnBook value maybe", "info string OwnBook takes true or false"},
        {"setoption name Threads value " + std::to_string(processors()), ""},
        {"setoption name threads value 1", ""},
        {"setoption name Threads value 0", threadsRefusal},
        {"setoption name Threads value " + std::to_string(processors() + 1), threadsRefusal},
        {"setoption name Threads value 2.5", threadsRefusal},
        {"setoption name Threads", threadsRefusal},
        {"setoption name Cores value 4", "info string no such option: Cores"},
        {"setoption name Clear  Hash value 1", ""},
        {"setoption value 3", "info string setoption needs a name"},
        {"setoption name BookFile value /no/such/book.bin",
         "info string cannot open book /no/such/book.bin; playing without a book"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const size_t from = e.mark();
        e.send(c.line);
        e.send("isready");
        ASSERT_EQ(e.waitForPrefix("readyok"), "readyok");
        std::vector<std::string> said = e.linesSince(from);
        said.pop_back();
        EXPECT_EQ(said, c.refusal.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.refusal});
    }
}

// The console engine turns to UCI when its first line is "uci".
TEST_P(Uci, TheConsoleTurnsToUciOnItsFirstLine) {
    EngineRun run =
        runEngine(GetParam(), "uci\nisready\nposition startpos moves e2e4\ngo depth 3\n", 60, nullptr, {"--no-book"});
    const size_t uciok = run.output.find("\nuciok\n");
    ASSERT_NE(uciok, std::string::npos) << run.output;
    const std::string rest = run.output.substr(uciok);
    // Its id lines start lines of their own, as a front end reads them.
    EXPECT_NE(run.output.find("\nid name Tarnok"), std::string::npos) << run.output;
    EXPECT_NE(rest.find("\nreadyok\n"), std::string::npos);
    EXPECT_TRUE(std::regex_search(rest, std::regex("\nbestmove " + Move))) << rest;
    EXPECT_EQ(rest.find("\n#"), std::string::npos) << rest;
    // Only as its first line: later, "uci" is one more word the console ignores.
    run = runEngine(GetParam(), "sd 2\nuci\nquit\n", 60, nullptr, {"--no-book"});
    EXPECT_EQ(run.output.find("uciok"), std::string::npos);
}

TEST_P(Uci, PositionsAndTheirRefusals) {
    LiveEngine& e = start();
    const RefBoard start = boardOf(StartFen);
    struct Case {
        std::string position;
        RefBoard board;       // the position the engine must then search
        const char* refusal;  // "" when taken
    };
    const RefBoard afterE4E5 = applyMove(applyMove(start, "e2e4"), "e7e5");
    const std::string castle = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1";
    const std::string passant = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";
    const Case cases[] = {
        {"position startpos moves e2e4 e7e5", afterE4E5, ""},
        // A move that is not legal: refused, and the last good position holds.
        {"position startpos moves e2e4 e7e5 g1f3 g1f3", afterE4E5, "info string illegal move: g1f3"},
        {"position fen " + castle + " moves e1g1 e8c8", applyMove(applyMove(boardOf(castle), "e1g1"), "e8c8"), ""},
        {"position fen r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w kq - 0 1 moves e1g1",
         applyMove(applyMove(boardOf(castle), "e1g1"), "e8c8"), "info string illegal move: e1g1"},
        {"position fen " + passant + " moves e5d6", applyMove(boardOf(passant), "e5d6"), ""},
        {"position fen garbage moves e2e4", applyMove(boardOf(passant), "e5d6"),
         "info string illegal position: garbage"},
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", applyMove(boardOf(passant), "e5d6"),
         "info string illegal position: 8/8/8/8/8/8/8/8 w - - 0 1"},
        {"position startpos moves e7e5", applyMove(boardOf(passant), "e5d6"), "info string illegal move: e7e5"},
        {"position fen 4k3/8/8/8/8/8/4p3/K7 b - - 0 1 moves e2e1n",
         applyMove(boardOf("4k3/8/8/8/8/8/4p3/K7 b - - 0 1"), "e2e1n"), ""},
        {"position", applyMove(boardOf("4k3/8/8/8/8/8/4p3/K7 b - - 0 1"), "e2e1n"),
         "info string position needs startpos or fen"},
    };
    // A long game (a front end sends the whole of it on each move): every move
    // counts, however long the line, here some 700 characters.
    std::string longGame = "position startpos moves";
    RefBoard afterLongGame = start;
    for (int i = 0; i < 34; i++)
        for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) {
            longGame += std::string(" ") + m;
            afterLongGame = applyMove(afterLongGame, m);
        }
    longGame += " e2e4";
    afterLongGame = applyMove(afterLongGame, "e2e4");
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({longGame, afterLongGame, ""});
    for (const Case& c : all) {
        SCOPED_TRACE(c.position.substr(0, 80));
        const size_t from = e.mark();
        const std::string line = best(c.position, "go depth 2");
        ASSERT_NE(line, "");
        EXPECT_TRUE(contains(legalMoves(c.board), bestOf(line))) << line;
        const std::vector<std::string> said = e.linesSince(from);
        const bool refused = std::find(said.begin(), said.end(), std::string(c.refusal)) != said.end();
        if (std::string(c.refusal).empty()) {
            EXPECT_EQ(std::count_if(said.begin(), said.end(),
                                    [](const std::string& l) { return l.rfind("info string", 0) == 0; }),
                      0);
        } else {
            EXPECT_TRUE(refused) << c.refusal;
        }
    }
}

// searchmoves names castling as position's moves do, by the king's two-square
// step; the engine's own generator leaves out a castling whose rook stands
// attacked, a lawful move the front end may still ask for.
TEST_P(Uci, SearchmovesTakesCastling) {
    start();
    const std::string position = "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    for (const char* moves : {"e1g1", "e1c1", "e1g1 e1c1"}) {
        SCOPED_TRACE(moves);
        std::vector<std::string> info;
        const std::string named = bestOf(best(position, std::string("go depth 6 searchmoves ") + moves, &info));
        EXPECT_NE(std::string(moves).find(named), std::string::npos) << named;
        for (const std::string& l : info) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(l, m, InfoLine));
            EXPECT_NE(std::string(moves).find(m[5].str()), std::string::npos) << l;
        }
    }
}

// A mate found in one search and met again in the next is as far as it
// really is (the table keeps it counted from the node that found it).
TEST_P(Uci, MateDistancesHoldAcrossSearches) {
    start();
    const std::string position = "position fen 7k/8/8/8/8/8/8/RR4K1 w - - 0 1";
    std::vector<std::string> info;
    std::smatch m;
    best(position, "go depth 8", &info);
    ASSERT_FALSE(info.empty());
    ASSERT_TRUE(std::regex_match(info.back(), m, InfoLine));
    EXPECT_EQ(m[2], "mate 2");
    best(position + " moves a1a7", "go depth 8", &info);  // Black is mated in one: b1b8
    for (const std::string& l : info) {
        ASSERT_TRUE(std::regex_match(l, m, InfoLine));
        if (std::stoi(m[1]) >= 2) {
            EXPECT_EQ(m[2], "mate -1") << l;
        }
    }
}

// A line longer than the engine reads (a megabyte) is refused whole, once,
// and nothing of it is carried out: the position before it stands.
TEST_P(Uci, ALineTooLongIsRefusedWhole) {
    LiveEngine& e = start();
    e.send("position startpos moves e2e4");
    std::string flood = "position startpos moves";
    while (flood.size() <= (1u << 20)) flood += " g1f3 g8f6 f3g1 f6g8";
    const size_t from = e.mark();
    e.send(flood + " d2d4");
    e.send("go depth 1");
    const std::string line = e.waitFor(isBestMove, 60);
    EXPECT_TRUE(contains(legalMoves(applyMove(boardOf(StartFen), "e2e4")), bestOf(line))) << line;
    std::vector<std::string> strings;
    for (const std::string& l : e.linesSince(from))
        if (l.rfind("info string", 0) == 0) strings.push_back(l);
    ASSERT_EQ(strings.size(), 1u);
    EXPECT_EQ(strings[0], "info string line too long (over 1048576 characters), ignored: position");
}

#ifndef TARNOK_SANITIZED_PROGRAMS  // the sanitizers reserve more address space than the limit leaves
// Hash asks for more than the machine gives (here the process may have
// 400 MB at most): a smaller table is taken, and the front end hears of it.
TEST_P(Uci, AHashTheMachineCannotGiveIsSaid) {
    engine.reset(
        new LiveEngine("/bin/sh", {"-c", std::string("ulimit -v 400000 && exec ") + GetParam() + " --uci --no-book"}));
    engine->send("uci");
    ASSERT_NE(engine->waitForPrefix("uciok"), "");
    engine->send("setoption name Hash value 1024");
    const std::string said = engine->waitForPrefix("info string Hash", 30);
    EXPECT_TRUE(std::regex_match(said, std::regex("info string Hash 1024 MB not available, the table has \\d+ MB")))
        << said;
    EXPECT_NE(best("position startpos", "go depth 3"), "");
}
#endif

// Under the option "Classic search", the same search as the console engine's:
// a fixed depth from an empty table gives the same move and score (the
// console's last thinking line).
TEST_P(Uci, FixedDepthAsTheConsole) {
    const char* const fens[] = {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
                                "2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1P5/8 w - - 0 1"};
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        EngineRun console =
            runEngine(GetParam(), std::string("sd 6\nlevel 40 600 0\nsetboard ") + fen + "\ngo\nquit\n", 120);
        std::smatch m;
        std::string consoleMove, consoleScore;
        std::istringstream lines(console.output);
        for (std::string l; std::getline(lines, l);)
            if (std::regex_match(l, m, std::regex("6 (-?\\d+) \\d+ \\d+ (" + Move + ")"))) {
                consoleScore = m[1];
                consoleMove = m[2];
            }
        ASSERT_NE(consoleMove, "") << console.output;
        LiveEngine& e = start();
        e.send("setoption name Classic search value true");
        std::vector<std::string> info;
        const std::string line = best(std::string("position fen ") + fen, "go depth 6", &info);
        ASSERT_FALSE(info.empty());
        ASSERT_TRUE(std::regex_match(info.back(), m, InfoLine));
        EXPECT_EQ(m[1], "6");
        EXPECT_EQ(m[2], "cp " + consoleScore);
        EXPECT_EQ(m[5], consoleMove);
        EXPECT_EQ(bestOf(line), consoleMove);
        const std::string classicNodes = m[4];
        // Without the option the strong search searches another tree.
        e.send("setoption name Classic search value false");
        e.send("ucinewgame");
        best(std::string("position fen ") + fen, "go depth 6", &info);
        ASSERT_FALSE(info.empty());
        ASSERT_TRUE(std::regex_match(info.back(), m, InfoLine));
        EXPECT_EQ(m[1], "6");
        EXPECT_NE(m[4], classicNodes);
    }
}

// The strong search collects the line its score stands for as it searches:
// each iteration's line runs about as deep as the iteration. It is not read
// back from the table, which other positions overwrite: in the smallest
// table the classic search's lines from depth 7 on name one move.
TEST_P(Uci, LinesAreWhole) {
    LiveEngine& e = start();
    e.send("setoption name Hash value 1");
    std::vector<std::string> info;
    best("position fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8", "go depth 12", &info);
    std::smatch m;
    size_t checked = 0;
    for (const std::string& l : info) {
        ASSERT_TRUE(std::regex_match(l, m, InfoLine));
        const int depth = std::stoi(m[1]);
        if (depth < 5 || m[3].matched) continue;  // a lower bound names its move alone
        std::istringstream moves(m[5].str() + m[6].str());
        int length = 0;
        for (std::string move; moves >> move;) length++;
        EXPECT_GE(2 * length, depth) << l;
        checked++;
    }
    EXPECT_GE(checked, 8u);
}

// Several lines: each iteration gives the best moves in order, each with its
// own score and line, and bestmove is the first.
TEST_P(Uci, MultiPvGivesTheBestLinesInOrder) {
    LiveEngine& e = start();
    e.send("setoption name MultiPV value 3");
    const size_t from = e.mark();
    const std::string line =
        best("position fen r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "go depth 8");
    EXPECT_EQ(bestOf(line), "h5f7");
    const std::regex Numbered("info depth 8 seldepth \\d+ multipv (\\d) score (cp|mate) (-?\\d+) .* pv (" + Move +
                              ").*");
    std::vector<std::string> moves;
    std::vector<int> scores;
    std::smatch m;
    for (const std::string& l : e.linesSince(from))
        if (std::regex_match(l, m, Numbered)) {
            EXPECT_EQ(std::stoi(m[1]), int(moves.size()) + 1) << l;
            moves.push_back(m[4]);
            scores.push_back(m[2] == "mate" ? 100000 - std::stoi(m[3]) : std::stoi(m[3]));
        }
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[0], "h5f7");
    EXPECT_NE(moves[1], moves[2]);
    EXPECT_NE(moves[1], moves[0]);
    EXPECT_GE(scores[0], scores[1]);
    EXPECT_GE(scores[1], scores[2]);
}

// A line scored as a mate ends in that mate, in the second line too: here
// g2g3 lets ...Qb2 mate at once (the line once showed another reply).
TEST_P(Uci, MateLinesEndInTheirMate) {
    LiveEngine& e = start();
    e.send("setoption name MultiPV value 2");
    const char* fen = "6k1/p4ppp/b7/4q3/4P2P/P2pP2R/6PK/2r5 w - - 0 1";
    const size_t from = e.mark();
    best(std::string("position fen ") + fen, "go depth 6");
    const std::regex Mate("info depth \\d+ .* score mate (-?\\d+) .* pv (.*)");
    size_t mates = 0;
    std::smatch m;
    for (const std::string& l : e.linesSince(from))
        if (std::regex_match(l, m, Mate)) {
            const int n = std::stoi(m[1]);
            const size_t plies = n > 0 ? 2 * n - 1 : -2 * n;
            RefBoard b = boardOf(fen);
            std::istringstream moves(m[2].str());
            size_t length = 0;
            for (std::string move; moves >> move; length++) {
                ASSERT_TRUE(contains(legalMoves(b), move)) << l;
                b = applyMove(b, move);
            }
            EXPECT_LE(length, plies) << l;
            if (length == plies) {
                EXPECT_TRUE(legalMoves(b).empty() && inCheck(b)) << l;
            }
            mates++;
        }
    EXPECT_GE(mates, 3u);
}

// The fifty-move rule bounds a mate: with 98 quiet plies behind it, the
// rooks' mate in two (no capture, no pawn move) comes after the draw; with
// 99, a mate on the hundredth ply still counts.
TEST_P(Uci, TheFiftyMoveRuleBoundsMates) {
    start();
    struct Case {
        const char* fen;
        const char* score;  // of the last iteration
    };
    const Case cases[] = {
        {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 80", "score mate 2"},
        {"7k/8/8/8/8/8/R7/1R4K1 w - - 98 80", "score cp 0"},
        {"7k/8/5K2/8/8/8/8/6Q1 w - - 99 80", "score mate 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        std::vector<std::string> info;
        ASSERT_NE(best(std::string("position fen ") + c.fen, "go depth 8", &info), "");
        ASSERT_FALSE(info.empty());
        EXPECT_NE(info.back().find(std::string(" ") + c.score + " "), std::string::npos) << info.back();
    }
}

// While it waits, a front end is told the move being searched: after the
// first second, a few times a second, legal moves with their numbers.
TEST_P(Uci, CurrmoveAfterTheFirstSecond) {
    LiveEngine& e = start();
    const size_t from = e.mark();
    ASSERT_NE(best("position startpos", "go movetime 3000"), "");
    const std::vector<std::string> info = e.linesSince(from);
    const std::regex Current("info depth \\d+ currmove (" + Move + ") currmovenumber (\\d+)");
    const RefBoard start = boardOf(StartFen);
    size_t told = 0;
    std::smatch m;
    for (const std::string& l : info)
        if (std::regex_match(l, m, Current)) {
            EXPECT_TRUE(contains(legalMoves(start), m[1])) << l;
            EXPECT_GE(std::stoi(m[2]), 1) << l;
            EXPECT_LE(std::stoi(m[2]), 20) << l;
            told++;
        }
    EXPECT_GE(told, 1u);
    EXPECT_LE(told, 20u);  // two seconds at a few a second
}

// go mate N ends as soon as it has found a mate in N or fewer, with the
// mating move; where there is none, by its depth.
TEST_P(Uci, GoMateEndsWithTheMate) {
    start();
    struct Case {
        const char* fen;
        const char* mate;
        const char* move;  // "" where there is no mate to find
    };
    const Case cases[] = {
        {"r5k1/5ppp/8/8/8/8/1Q3PPP/1R4K1 w - - 0 1", "2", "b2b8"},
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "2", "a1a8"},
        {"2r3k1/5ppp/8/8/8/8/Q4PPP/3R2K1 w - - 0 1", "3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        std::vector<std::string> info;
        const std::string line = best(std::string("position fen ") + c.fen, std::string("go mate ") + c.mate, &info);
        ASSERT_NE(line, "");
        if (*c.move) {
            EXPECT_EQ(bestOf(line), c.move);
        } else {
            ASSERT_FALSE(info.empty());
            std::smatch m;
            ASSERT_TRUE(std::regex_match(info.back(), m, InfoLine));
            EXPECT_EQ(m[2].str().rfind("mate", 0), std::string::npos) << info.back();
        }
    }
}

// Positions of one clearly best move (mates, forks, a skewer, captures that
// win material, promotions to a knight).
struct Tactic {
    const char* fen;
    const char* move;
};
const Tactic Tactics[] = {
    {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "h5f7"},  // mate
    {"6k1/5ppp/8/8/8/8/r4PPP/1R4K1 w - - 0 1", "b1b8"},                               // the back rank
    {"1r4rk/6pp/7N/8/8/1Q6/6PP/6K1 w - - 0 1", "h6f7"},                               // smothered
    {"r1b3k1/5ppp/8/8/8/8/1Q3PPP/3R2K1 w - - 0 1", "d1d8"},
    {"r5k1/5ppp/8/8/8/8/1Q3PPP/1R4K1 w - - 0 1", "b2b8"},              // mate in two, the queen given
    {"r3k2r/ppp2ppp/2n5/3N4/8/8/PPP2PPP/R3K2R w KQkq - 0 1", "d5c7"},  // fork of king and rook
    {"4k3/8/q7/1N6/8/8/8/4K3 w - - 0 1", "b5c7"},                      // fork of king and queen
    {"q7/8/8/3k4/8/7B/8/7K w - - 0 1", "h3g2"},                        // skewer
    {"3r2k1/pp3ppp/8/8/8/8/PP1q1PPP/3R1RK1 w - - 0 1", "d1d2"},
    {"r1b2rk1/pppp1ppp/8/4n3/2B5/8/PPP2PPP/R1B1R1K1 w - - 0 1", "e1e5"},
    {"6k1/5ppp/4p3/8/1q6/8/5PPP/1Q4K1 w - - 0 1", "b1b4"},
    {"4k3/8/8/3q4/8/8/3R4/3K4 w - - 0 1", "d2d5"},
    {"8/2P1k3/1q6/8/8/8/7P/K7 w - - 0 1", "c7c8n"},  // the knight's fork; the queen's promotion only draws
    // The one defence against a mate in a few (from a game the engine lost
    // after it announced a mate it did not have).
    {"8/R2n1P2/2pBk1p1/1p2P3/1Pb1P3/3r4/p1N4p/2K5 w - - 0 47", "f7f8n"},
};

// The strong search finds each within a node limit.
TEST_P(Uci, TacticsFoundWithinANodeLimit) {
    LiveEngine& e = start();
    for (const Tactic& c : Tactics) {
        SCOPED_TRACE(c.fen);
        e.send("ucinewgame");
        EXPECT_EQ(bestOf(best(std::string("position fen ") + c.fen, "go nodes 200000")), c.move);
    }
    // Nor is the mate there the move before: it once showed mate in 6 at these depths.
    e.send("ucinewgame");
    std::vector<std::string> info;
    ASSERT_NE(best("position fen 8/R2n1P2/2pBk1p1/1p2P3/1Pb1P3/3r3p/p1N5/2K5 b - - 7 46", "go depth 13", &info), "");
    for (const std::string& l : info) EXPECT_EQ(l.find("score mate"), std::string::npos) << l;
}

// A strength a person can choose: the rating's range is the option's; at
// the lowest rating the engine plays the best move of those positions less
// often than at full strength (its random choices start from a fixed seed,
// so the count is the same every run).
TEST_P(Uci, AChosenStrengthPlaysLikeALesserPlayer) {
    LiveEngine& e = launch("/usr/bin/env", {"TARNOK_SEED=20261222", GetParam(), "--uci", "--no-book"});
    e.send("setoption name UCI_Elo value 999");
    e.send("setoption name UCI_Elo value 2501");
    e.send("isready");
    ASSERT_NE(e.waitForPrefix("readyok"), "");
    int refusals = 0;
    for (const std::string& l : e.lines())
        refusals += l == "info string UCI_Elo takes a whole number from 1000 to 2500";
    EXPECT_EQ(refusals, 2);
    int found[2] = {0, 0};
    for (int limited = 0; limited < 2; limited++) {
        e.send(std::string("setoption name UCI_LimitStrength value ") + (limited ? "true" : "false"));
        e.send("setoption name UCI_Elo value 1000");
        for (int round = 0; round < 2; round++)
            for (const Tactic& c : Tactics) {
                e.send("ucinewgame");
                std::vector<std::string> info;
                const std::string played =
                    bestOf(best(std::string("position fen ") + c.fen, "go wtime 5000 btime 5000", &info));
                found[limited] += played == c.move;
                // The last line with a score is the played move's (the
                // chosen one of several lines), so its score is what it plays for.
                std::string last;
                for (const std::string& l : info)
                    if (l.find(" score ") != std::string::npos) last = l;
                EXPECT_NE(last.find(" pv " + played), std::string::npos) << last;
            }
    }
    const int tried = 2 * int(sizeof Tactics / sizeof Tactics[0]);
    EXPECT_EQ(found[0], tried);
    // Even a beginner takes a queen left hanging: fewer, not none.
    EXPECT_LT(found[1], found[0]);
}

// Below 2200 a chosen strength searches four lines to choose among; from
// there to full strength it has no choice to make and searches the front
// end's one line.
TEST_P(Uci, AChosenStrengthChoosesAmongLinesOnlyBelow2200) {
    LiveEngine& e = start();
    e.send("setoption name UCI_LimitStrength value true");
    const struct {
        const char* elo;
        bool severalLines;
    } cases[] = {{"2100", true}, {"2300", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elo);
        e.send(std::string("setoption name UCI_Elo value ") + c.elo);
        e.send("ucinewgame");
        const size_t from = e.mark();
        EXPECT_TRUE(
            contains(legalMoves(boardOf(StartFen)), bestOf(best("position startpos", "go wtime 60000 btime 60000"))));
        const std::vector<std::string> said = e.linesSince(from);
        const bool several = std::any_of(
            said.begin(), said.end(), [](const std::string& l) { return l.find(" multipv 2 ") != std::string::npos; });
        EXPECT_EQ(several, c.severalLines);
    }
}

// The moves a process at UCI_Elo 1200 plays, one a position, in the
// positions of a Ruy Lopez from the start to its twentieth ply: quiet
// positions of several moves alike, and the same positions whatever the
// engine plays. The process runs through env(1), with TARNOK_SEED as given
// ("" leaves it unset, whatever the test's own environment holds).
std::vector<std::string> movesAt1200(const char* binary, const std::string& seed) {
    const char* const game[] = {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6", "e1g1", "f8e7",
                                "f1e1", "b7b5", "a4b3", "d7d6", "c2c3", "e8g8", "h2h3", "c6b8", "d2d4", "b8d7"};
    std::vector<std::string> arguments = {"-u", "TARNOK_SEED"};
    if (!seed.empty()) arguments.push_back("TARNOK_SEED=" + seed);
    for (const char* a : {binary, "--uci", "--no-book"}) arguments.push_back(a);
    LiveEngine e("/usr/bin/env", arguments);
    for (const char* line : {"uci", "setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 1200"})
        e.send(line);
    std::vector<std::string> moves;
    std::string position = "position startpos moves";
    for (const char* move : game) {
        // A long clock: the search ends by its nodes (200 at 1200), never by
        // the time, however loaded the machine.
        e.send(position);
        e.send("go wtime 300000 btime 300000");
        moves.push_back(bestOf(e.waitFor(isBestMove, 60)));
        position += std::string(" ") + move;
    }
    return moves;
}

// Every process chooses anew: three processes at 1200 play other moves
// somewhere in the same twenty positions. Each chooses among four lines,
// with a spread of 125 cp; in eighteen of these positions the four lie
// within 60 cp of each other, and all three processes choose alike there
// with a chance of about 0.065 (0.14 and 0.37 in the two whose lines lie
// 150 and 330 cp apart): alike in all twenty with one of about 2e-23, and
// even at 0.5 a position with one of 1e-6.
// With TARNOK_SEED fixed, two processes choose alike in every position.
TEST_P(Uci, AChosenStrengthPlaysAnotherGameInEveryProcess) {
    const std::vector<std::string> first = movesAt1200(GetParam(), "");
    ASSERT_EQ(first.size(), 20u);
    for (const std::string& m : first) ASSERT_NE(m, "");
    const std::vector<std::string> second = movesAt1200(GetParam(), ""), third = movesAt1200(GetParam(), "");
    EXPECT_FALSE(first == second && second == third) << testing::PrintToString(first);
    const std::vector<std::string> seeded = movesAt1200(GetParam(), "97");
    EXPECT_EQ(movesAt1200(GetParam(), "97"), seeded);
}

// A TARNOK_SEED that is no whole number is refused before the engine
// starts, as a bad command line is; an empty one asks for nothing.
TEST_P(Uci, ASeedThatIsNoNumberIsRefused) {
    const std::string program = GetParam(), name = program.substr(program.rfind('/') + 1);
    for (const char* seed : {"x", "-1", "12a", "18446744073709551616"}) {
        SCOPED_TRACE(seed);
        LiveEngine e("/usr/bin/env", {std::string("TARNOK_SEED=") + seed, program, "--uci", "--no-book"});
        ASSERT_GE(e.waitForExit(30), 0);
        EXPECT_EQ(e.exitStatus(), 2);
        EXPECT_NE(e.waitForPrefix(name + ": TARNOK_SEED must be a whole number", 1), "");
    }
    launch("/usr/bin/env", {"TARNOK_SEED=", GetParam(), "--uci", "--no-book"});
    EXPECT_NE(best("position startpos", "go depth 2"), "");
}

TEST_P(Uci, EveryKindOfGo) {
    LiveEngine& e = start();
    const RefBoard start = boardOf(StartFen);
    std::vector<std::string> info;
    // The clock: each side's time and increment, moves to go; a fixed time.
    for (const char* go : {"go wtime 2000 btime 2000 winc 100 binc 100", "go wtime 1000 btime 60000 movestogo 3",
                           "go movetime 200", "go depth 4", "go nodes 20000"}) {
        SCOPED_TRACE(go);
        const auto started = std::chrono::steady_clock::now();
        const std::string line = best("position startpos", go, &info);
        EXPECT_TRUE(contains(legalMoves(start), bestOf(line))) << line;
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 30.0);
        ASSERT_FALSE(info.empty());
    }
    std::smatch m;
    ASSERT_TRUE(std::regex_match(info.back(), m, InfoLine));
    EXPECT_LE(std::stoul(m[4]), 20000u);  // go nodes 20000
    // searchmoves: the move comes from those named.
    const std::string named = bestOf(best("position startpos", "go depth 4 searchmoves a2a3 h2h3"));
    EXPECT_TRUE(named == "a2a3" || named == "h2h3") << named;
    // No legal move: bestmove 0000, saying why.
    const size_t from = e.mark();
    EXPECT_EQ(best("position fen R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "go depth 3"), "bestmove 0000");
    std::vector<std::string> said = e.linesSince(from);
    EXPECT_NE(std::find(said.begin(), said.end(), "info string checkmate"), said.end());
    EXPECT_EQ(best("position fen k7/P7/1K6/8/8/8/8/8 b - - 0 1", "go depth 3"), "bestmove 0000");
    said = e.linesSince(from);
    EXPECT_NE(std::find(said.begin(), said.end(), "info string stalemate"), said.end());
    // A mate in the protocol's form.
    best("position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go depth 3", &info);
    ASSERT_TRUE(std::regex_match(info.back(), m, InfoLine));
    EXPECT_EQ(m[2], "mate 1");
    EXPECT_EQ(m[5], "a1a8");
}

TEST_P(Uci, StopPonderhitIsreadyAndQuit) {
    LiveEngine& e = start();
    // infinite: no bestmove until stop; isready is answered meanwhile.
    e.send("position startpos");
    e.send("go infinite");
    ASSERT_NE(e.waitFor(isInfo), "");
    const size_t from = e.mark();
    e.send("isready");
    ASSERT_EQ(e.waitForPrefix("readyok", 10), "readyok");
    e.readFor(0.3);
    std::vector<std::string> said = e.linesSince(from);
    EXPECT_EQ(std::count_if(said.begin(), said.end(), isBestMove), 0);
    double before = e.processorSeconds();
    e.send("stop");
    std::string line = e.waitFor(isBestMove, 30);
    EXPECT_TRUE(contains(legalMoves(boardOf(StartFen)), bestOf(line))) << line;
    EXPECT_LT(e.processorSeconds() - before, ACTION_SECONDS);
    // An infinite search of a position it solves at once still waits for stop.
    e.send("position fen R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
    e.send("go infinite");
    e.readFor(0.3);
    EXPECT_EQ(e.waitFor(isBestMove, 0.1), "");
    e.send("stop");
    EXPECT_EQ(e.waitFor(isBestMove, 10), "bestmove 0000");
    // ponder, then ponderhit: the move comes on the clock from then on.
    e.send("position startpos moves e2e4 e7e5");
    e.send("go ponder wtime 3000 btime 3000");
    e.readFor(0.5);
    EXPECT_EQ(e.waitFor(isBestMove, 0.1), "");
    const auto hit = std::chrono::steady_clock::now();
    e.send("ponderhit");
    line = e.waitFor(isBestMove, 30);
    EXPECT_TRUE(contains(legalMoves(applyMove(applyMove(boardOf(StartFen), "e2e4"), "e7e5")), bestOf(line)));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - hit).count(), 3.0);
    // ponder, then stop: the front end's move was another.
    e.send("position startpos moves d2d4");
    e.send("go ponder wtime 3000 btime 3000");
    e.readFor(0.3);
    e.send("stop");
    EXPECT_NE(e.waitFor(isBestMove, 10), "");
    // A front end that goes on without stop, and its stop, in one write: the
    // second go ends the first search and the stop is the second's.
    e.send("position startpos");
    e.send("go infinite");
    ASSERT_NE(e.waitFor(isInfo), "");
    size_t sent = e.mark();
    e.send("go infinite\nunknown words\nstop");
    ASSERT_NE(e.waitFor(isBestMove, 10), "");
    e.readFor(0.5);
    said = e.linesSince(sent);
    EXPECT_EQ(std::count_if(said.begin(), said.end(), isBestMove), 2);
    // quit during a search.
    e.send("position startpos");
    e.send("go infinite");
    ASSERT_NE(e.waitFor(isInfo), "");
    before = e.processorSeconds();
    e.send("quit");
    const double total = e.waitForExit(30);
    ASSERT_GE(total, 0);
    EXPECT_EQ(e.exitStatus(), 0);
    EXPECT_LT(total - before, ACTION_SECONDS);
}

// Four threads: stop at any moment from every signature position still gives
// a legal move at once (the processor time of all threads counts), and so
// do pondering and its hit. Under ThreadSanitizer no race may be reported.
TEST_P(Uci, FourThreadsStopAtAnyMoment) {
    LiveEngine& e = start();
    const int threads = fourThreads();
    e.send("setoption name Threads value " + std::to_string(threads));
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> moment(0.0, 0.3);
    for (const SignatureRow& row : SignaturePositions) {
        SCOPED_TRACE(row.fen);
        e.send(std::string("position fen ") + row.fen);
        e.send("go infinite");
        e.readFor(moment(random));
        const double before = e.processorSeconds();
        e.send("stop");
        const std::string line = e.waitFor(isBestMove, 30);
        EXPECT_LT(e.processorSeconds() - before, ACTION_SECONDS * threads);
        EXPECT_TRUE(contains(legalMoves(boardOf(row.fen)), bestOf(line))) << line;
    }
    e.send("position startpos moves e2e4 e7e5");
    e.send("go ponder wtime 3000 btime 3000");
    e.readFor(moment(random));
    EXPECT_EQ(e.waitFor(isBestMove, 0.1), "");
    e.send("ponderhit");
    const std::string line = e.waitFor(isBestMove, 30);
    EXPECT_TRUE(contains(legalMoves(applyMove(applyMove(boardOf(StartFen), "e2e4"), "e7e5")), bestOf(line))) << line;
}

// The nodes of an info line are those of all threads: to the same depth,
// four threads count more than one (the helpers search alongside the main
// search all the while), and the move is legal.
TEST_P(Uci, InfoCountsTheNodesOfAllThreads) {
    if (fourThreads() < 2) GTEST_SKIP() << "one processor";
    LiveEngine& e = start();
    const std::string fen = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8";
    // Nodes for the processor time taken: alike or a little less when info
    // counts every thread's nodes (the threads contend a
    // little), a quarter when it counts the main thread's alone (not
    // more nodes to a depth: threads that share their work may need fewer).
    double perSecond[2] = {0, 0};
    const std::regex Counted("info .*nodes (\\d+) nps .*");
    for (int run = 0; run < 2; run++) {
        engine->send("setoption name Threads value " + std::to_string(run == 0 ? 1 : fourThreads()));
        engine->send("ucinewgame");
        const double before = e.processorSeconds();
        const size_t from = e.mark();
        const std::string line = best("position fen " + fen, "go movetime 1000");
        const double used = e.processorSeconds() - before;
        EXPECT_TRUE(contains(legalMoves(boardOf(fen)), bestOf(line))) << line;
        // The search's last count: the line after its last iteration.
        std::smatch m;
        double nodes = 0;
        for (const std::string& l : e.linesSince(from))
            if (std::regex_match(l, m, Counted)) nodes = std::stod(m[1]);
        ASSERT_GT(nodes, 0);
        perSecond[run] = nodes / (used + 0.01);
    }
#ifndef TARNOK_SANITIZED_PROGRAMS  // sanitized threads contend in the sanitizer's own memory, to a third
    EXPECT_GT(perSecond[1], 0.5 * perSecond[0]) << "nodes a processor second, " << fourThreads() << " threads against one";
#else
    (void)perSecond;
#endif
}

// A book of one record for the initial position: e2e4.
std::string e2e4Book() { return bookRecord(INITIAL_BOOK_KEY, bookMove(12, 28), 9); }

// Lines with a score and a pv, with or without their multipv.
const std::regex ScoredLine("info depth \\d+ (.* )?score (cp|mate) -?\\d+ .*pv " + Move + ".*");

// How the engine answered a go: its move, whether it said that the book
// gave it, the lines with a score it showed before it, and the most lines
// one depth showed (multipv K; 1 without).
struct Answer {
    std::string move;
    bool fromBook;
    size_t scoredLines;
    int mostLines;
};

// The answer to a go from the initial position; an infinite one is stopped
// after its first line with a score.
Answer answerFromTheStart(LiveEngine& e, const std::string& go) {
    const size_t from = e.mark();
    e.send("position startpos");
    e.send(go);
    if (go.find("infinite") != std::string::npos) {
        e.waitFor([](const std::string& l) { return std::regex_match(l, ScoredLine); }, 60);
        e.send("stop");
    }
    const std::string line = e.waitFor(isBestMove, 60);
    Answer a{bestOf(line), false, 0, 0};
    const std::regex Numbered(".* multipv (\\d+) .*");
    std::smatch m;
    for (const std::string& l : e.linesSince(from)) {
        if (isBestMove(l)) break;
        a.fromBook |= l == "info string book move " + a.move;
        if (!std::regex_match(l, ScoredLine)) continue;
        a.scoredLines++;
        a.mostLines = std::max(a.mostLines, std::regex_match(l, m, Numbered) ? std::stoi(m[1]) : 1);
    }
    return a;
}

// Which book answers: the engine named one (--book, so OwnBook is on), and
// only its own move in a game comes from it. An analysis searches: go
// infinite, depth, nodes, mate, searchmoves, and several lines (MultiPV,
// on the clock too), while the chosen strength, which searches four lines
// of its own, still plays its book move.
TEST_P(Uci, OnlyAGameMoveComesFromTheBook) {
    const TestBook book("one.bin", e2e4Book());
    ASSERT_NE(book.path, "");
    LiveEngine& e = start({"--uci", "--book", book.path});
    for (const std::string& option : std::vector<std::string>{"option name OwnBook type check default true",
                                                              "option name BookFile type string default " + book.path})
        EXPECT_NE(std::find(e.lines().begin(), e.lines().end(), option), e.lines().end()) << option;
    struct Case {
        const char* options;  // set before the go, and set back after it
        const char* go;
        int lines;  // the lines a depth shows at least; 0 for a book move
    };
    const Case cases[] = {
        {"", "go infinite", 1},
        {"", "go depth 5", 1},
        {"", "go nodes 20000", 1},
        {"", "go mate 2", 1},
        {"", "go wtime 2000 btime 2000 searchmoves e2e4 d2d4", 1},
        {"setoption name MultiPV value 3", "go wtime 2000 btime 2000", 3},
        {"setoption name MultiPV value 2", "go movetime 300", 2},
        {"setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 1200\n"
         "setoption name MultiPV value 2",
         "go wtime 2000 btime 2000", 2},
        {"", "go wtime 10000 btime 10000", 0},
        {"", "go movetime 2000", 0},
        {"setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 1200", "go wtime 10000 btime 10000",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.options) + " / " + c.go);
        if (*c.options) e.send(c.options);
        const Answer a = answerFromTheStart(e, c.go);
        if (!c.lines) {
            EXPECT_EQ(a.move, "e2e4");
            EXPECT_TRUE(a.fromBook);
            EXPECT_EQ(a.scoredLines, 0u);
        } else {
            EXPECT_TRUE(contains(legalMoves(boardOf(StartFen)), a.move)) << a.move;
            EXPECT_FALSE(a.fromBook);
            EXPECT_GE(a.mostLines, c.lines);
        }
        e.send("setoption name MultiPV value 1");
        e.send("setoption name UCI_LimitStrength value false");
    }
}

// In UCI the book is the front end's: a book.bin in the working directory
// waits for OwnBook. BookFile naming another book turns OwnBook on, unless
// the front end has set OwnBook itself; the book already open, named again
// (a front end that sends every option as it was shown), changes nothing.
TEST_P(Uci, TheBookWaitsForOwnBookOrBookFile) {
    const TestBook here("book.bin", e2e4Book());
    const TestBook named("named.bin", e2e4Book());
    ASSERT_NE(here.path, "");
    ASSERT_NE(named.path, "");
    const char* const game = "go wtime 2000 btime 2000";
    LiveEngine& e = launch("/bin/sh", {"-c", "cd '" + here.directory + "' && exec '" + GetParam() + "' --uci"});
    EXPECT_NE(std::find(e.lines().begin(), e.lines().end(), "option name OwnBook type check default false"),
              e.lines().end());
    EXPECT_NE(std::find(e.lines().begin(), e.lines().end(), "option name BookFile type string default book.bin"),
              e.lines().end());
    const std::pair<std::string, bool> steps[] = {
        // The option, and whether the game move after it comes from the book.
        {"", false},
        {"setoption name BookFile value book.bin", false},
        {"setoption name OwnBook value true", true},
        {"setoption name OwnBook value false", false},
    };
    for (const auto& [option, fromBook] : steps) {
        SCOPED_TRACE(option);
        if (!option.empty()) e.send(option);
        const Answer a = answerFromTheStart(e, game);
        EXPECT_EQ(a.fromBook, fromBook);
        EXPECT_EQ(a.scoredLines == 0, fromBook);
    }
    // Without a book of its own the engine is given one: it uses it, until OwnBook says otherwise.
    for (bool ownBookSetFirst : {false, true}) {
        SCOPED_TRACE(ownBookSetFirst ? "OwnBook false, then BookFile" : "BookFile alone");
        LiveEngine& given = start();
        if (ownBookSetFirst) given.send("setoption name OwnBook value false");
        given.send("setoption name BookFile value " + named.path);
        const Answer a = answerFromTheStart(given, game);
        EXPECT_EQ(a.fromBook, !ownBookSetFirst);
        EXPECT_EQ(a.scoredLines == 0, !ownBookSetFirst);
    }
}

const auto BuildName = [](const testing::TestParamInfo<const char*>& param) {
    return std::string(param.index == 0 ? "tarnok64" : "tarnok32");
};
INSTANTIATE_TEST_SUITE_P(BothBuilds, Uci, ::testing::Values(TARNOK64_PATH, TARNOK32_PATH), BuildName);

}  // namespace
