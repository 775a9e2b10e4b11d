// Whole sessions with the real programs, read the way a front end reads them.
// A small reference board of our own judges every move, and a model of the
// driver's game state says what each command must print; the walk accounts
// for every byte of output, so a stray or missing line fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"
#include "reference_board.h"

namespace {

// Six depth-9 searches: about a minute in a normal build, several times that
// with the sanitizers on a loaded machine.
#if defined(__SANITIZE_ADDRESS__)
constexpr int SUITE_SECONDS = 1400;
#else
constexpr int SUITE_SECONDS = 400;
#endif

const std::string InitialFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The reference board of a set-up, castling letters read anywhere in the field.
RefBoard fromFen(const std::string& fen) {
    RefBoard b;
    std::istringstream in(fen);
    std::string placement, side = "w", castling = "-", enPassant = "-";
    in >> placement >> side >> castling >> enPassant;
    placePieces(b, placement);
    b.side = side == "b" ? 1 : 0;
    for (char c : castling) {
        const char* letters = "KQkq";
        if (const char* p = std::strchr(letters, c)) b.rights[p - letters] = true;
    }
    if (enPassant.size() == 2 && enPassant[0] >= 'a' && enPassant[0] <= 'h' && enPassant[1] >= '1' &&
        enPassant[1] <= '8')
        b.enPassant = squareOf(enPassant, 0);
    return b;
}

// ---------------------------------------------------------------------------
// Reading the output.

const std::string FeatureLines =
    "feature myname=\"Tarnok 0181 KW\"\n"
    "feature reuse=1\nfeature setboard=1\nfeature memory=1\nfeature smp=1\nfeature usermove=1\n"
    "feature san=0\nfeature time=1\nfeature debug=1\nfeature done=1\n";

const std::regex NpsHeader(R"(#NPS: (\d+\.\d{6}))");
const std::regex ThinkingLine(R"((\d+) (-?\d+) (\d+) (\d+) ([a-h][1-8][a-h][1-8][qrbn]?))");
const std::regex EvalLine(R"(eval score = (-?\d+))");

// What one command printed, the prompt before it left out.
struct Reply {
    std::string text;
    std::string engineMove;  // empty when the engine made no move
    int thinkingLines = 0;
    std::string nps;  // the estimate in the search header
    int evalScore = 0;
    bool hasEval = false;
};

struct Session {
    EngineRun run;
    std::string measuredNps;     // from the start-up speed check
    std::vector<Reply> replies;  // one for each command
};

// The driver's state as the front end sees it.
struct Game {
    RefBoard board = fromFen(InitialFen);
    bool xboard = false;
    bool force = false;
    bool replied = false;  // the engine has answered a user move since new or setboard
};

// Banner, initial diagram and the speed-check line, in this order and nothing else.
std::string readStartup(Cursor& c) {
    c.expect("\n");
    if (c.line().rfind("Tarnok 0181 KW", 0) != 0) throw Mismatch{"banner line does not begin with the name"};
    if (c.line().empty()) throw Mismatch{"second banner line is empty"};
    c.expect("\n" + diagram(fromFen(InitialFen)) + "#NPS Check On System:...NPS: ");
    const std::string nps = c.line();
    if (!std::regex_match(nps, std::regex(R"(\d+\.\d{6})")) || std::stod(nps) <= 0)
        throw Mismatch{"speed-check result " + nps};
    return nps;
}

// The root search's output and the engine's move, after "go" or as the answer to a user move.
void readEngineTurn(Cursor& c, Game& g, Reply& r, bool answersUser) {
    const std::vector<std::string> legal = legalMoves(g.board);
    if (legal.empty()) return;  // no move: nothing is printed
    bool header = false;
    std::string shown;
    std::smatch m;
    for (;;) {
        const std::string l = c.line();
        if (l == "###ABCDEFGH###") {
            if (!answersUser || !header) throw Mismatch{"a diagram where none belongs"};
            shown = l + "\n";
            for (int i = 0; i < 8; i++) shown += c.line() + "\n";
            if (!c.startsWith("move ")) throw Mismatch{"the answer's diagram is not followed by its move line"};
        } else if (l.rfind("move ", 0) == 0) {
            r.engineMove = l.substr(5);
            break;
        } else if (std::regex_match(l, m, NpsHeader)) {
            if (header) throw Mismatch{"a second search header"};
            header = true;
            r.nps = m[1];
            if (c.line() != "depth score time nodes move") throw Mismatch{"header without its column line"};
        } else if (header && std::regex_match(l, m, ThinkingLine)) {
            if (!contains(legal, m[5])) throw Mismatch{"thinking line names an illegal move: " + l};
            r.thinkingLines++;
        } else if (!header && l.rfind("#", 0) == 0) {
            continue;  // a note before the search, such as the missing book
        } else {
            throw Mismatch{"unexpected line \"" + l + "\""};
        }
    }
    if (!header) throw Mismatch{"a move without a search (there is no book)"};
    if (!contains(legal, r.engineMove)) throw Mismatch{"the engine played an illegal move: " + r.engineMove};
    g.board = applyMove(g.board, r.engineMove);
    if (!answersUser) return;
    if (shown != diagram(g.board)) throw Mismatch{"answer's diagram:\n" + shown + "should be:\n" + diagram(g.board)};
    c.expect("\n");
    const std::string l = c.line();
    if (!std::regex_match(l, m, EvalLine)) throw Mismatch{"expected the eval score line, got \"" + l + "\""};
    r.evalScore = std::stoi(m[1]);
    r.hasEval = true;
}

void readUserMove(Cursor& c, Game& g, Reply& r, std::string word) {
    if (word.empty()) return;  // no word to read: ignored
    std::string move = word;
    if (move.size() == 5 && std::strchr("QRBN", move[4])) move[4] = char(std::tolower(move[4]));
    if (!contains(legalMoves(g.board), move)) {
        c.expect("Illegal move: " + word + "\n");
        return;
    }
    g.board = applyMove(g.board, move);
    c.expect(diagram(g.board));
    if (g.force) return;
    g.replied = true;
    readEngineTurn(c, g, r, true);
}

// Returns false once the command ends the session.
bool readCommand(Cursor& c, Game& g, Reply& r, const std::string& command) {
    std::istringstream in(command);
    std::string word, argument;
    in >> word >> argument;
    if (word == "xboard") {
        c.expect("feature done=0\n");
        g.xboard = true;
    } else if (word.find("protover") != std::string::npos) {
        c.expect(FeatureLines);
    } else if (word == "new" || word == "setboard") {
        g.board = fromFen(word == "new" ? InitialFen : command.substr(9));
        g.force = g.replied = false;
        c.expect(diagram(g.board));
    } else if (word == "quit") {
        return false;
    } else if (word == "force") {
        g.force = true;
    } else if (word == "go") {
        g.force = false;
        if (!g.replied) readEngineTurn(c, g, r, false);
    } else if (word == "result") {
        if (c.startsWith("\ncomputer mates\n")) c.expect("\ncomputer mates\n");
    } else if (word == "usermove") {
        readUserMove(c, g, r, argument);
    }
    // Every other command prints nothing.
    return true;
}

// Commands are cut at a NUL byte, as the engine's line handling sees them.
Session play(const char* binary, const std::vector<std::string>& commands, std::string input = "") {
    if (input.empty())
        for (const std::string& command : commands) input += command + "\n";
    Session s;
    s.run = runEngine(binary, input);
    EXPECT_EQ(s.run.exitStatus, 0);
    EXPECT_FALSE(s.run.timedOut);
    s.replies.resize(commands.size());
    Cursor c(s.run.output);
    Game g;
    size_t i = 0;
    try {
        s.measuredNps = readStartup(c);
        bool going = true;
        for (; i < commands.size() && going; i++) {
            if (!g.xboard) c.expect("> ");
            const size_t begin = c.position();
            going = readCommand(c, g, s.replies[i], std::string(commands[i].c_str()));
            s.replies[i].text = s.run.output.substr(begin, c.position() - begin);
        }
        if (going && !g.xboard) c.expect("> ");  // the prompt of the read that met the end of input
        if (!c.atEnd()) throw Mismatch{"output after the last command"};
    } catch (const Mismatch& m) {
        ADD_FAILURE() << "at command " << i << (i < commands.size() ? " \"" + commands[i] + "\"" : "") << ": " << m.what
                      << "\n--- output from there:\n"
                      << c.ahead();
    }
    return s;
}

class DriverSession : public ::testing::TestWithParam<const char*> {};

// ---------------------------------------------------------------------------

TEST_P(DriverSession, FrontEndGameHasLegalAnswersAndOnlyKnownLines) {
    std::vector<std::string> commands = {
        "xboard", "protover 2", "accepted setboard", "new", "random", "level 40 5 0", "post",
        "hard",   "sd 4",       "computer"};
    // Ordinary white moves; one the engine's replies have made impossible is
    // answered "Illegal move", which the walk checks as well.
    int centiseconds = 30000;
    for (const char* move : {"e2e4", "g1f3", "f1c4", "b1c3", "d2d3", "e1g1", "c1e3", "d1d2", "a2a3", "h2h3"}) {
        commands.push_back("time " + std::to_string(centiseconds));
        commands.push_back("otim " + std::to_string(centiseconds + 100));
        commands.push_back(std::string("usermove ") + move);
        centiseconds -= 700;
    }
    commands.push_back("result 1/2-1/2");
    commands.push_back("quit");
    Session s = play(GetParam(), commands);
    int searchedAnswers = 0;
    for (const Reply& r : s.replies) searchedAnswers += r.hasEval && r.thinkingLines > 0;
    EXPECT_GE(searchedAnswers, 5);
}

// Without level or time the budget is 0: every search answers at once.
TEST_P(DriverSession, WhenTheEngineMoves) {
    const std::vector<std::string> commands = {
        "new",            // 0
        "go",             // 1 the engine plays White
        "usermove g8f6",  // 2 answered
        "go",             // 3 nothing once it has answered
        "white",
        "black",          // 4, 5 side unchanged
        "usermove b8c6",  // 6 answered
        "usermove",       // 7 no word: ignored, b8c6 not reused
        "usermove e7e4",  // 8 illegal for Black
        "new",            // 9
        "usermove e2e5",  // 10 illegal: no search
        "go",             // 11 so the engine may still move
        "new",
        "force",  // 12, 13
        "usermove e2e4",
        "usermove e7e5",  // 14, 15 made, not answered
        "memory 16",      // 16 the game goes on
        "usermove g1f3",  // 17
        "memory many",    // 18 re-created all the same
        "go",
        "go",                                                                       // 19, 20 force ends; each go moves
        "setboard rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",  // 21
        "usermove g8f6",                                                            // 22 answered
        "go",                                                                       // 23 nothing
        "setboard rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",  // 24
        "go",                                                                       // 25 setboard lets go move again
        "quit"};
    Session s = play(GetParam(), commands);
    const std::vector<Reply>& r = s.replies;
    for (int answered : {2, 6, 22}) EXPECT_TRUE(r[answered].hasEval) << answered;
    for (int moved : {1, 11, 19, 20, 25}) {
        EXPECT_FALSE(r[moved].engineMove.empty()) << moved;
        EXPECT_FALSE(r[moved].hasEval) << moved;
    }
    for (int silent : {3, 4, 5, 7, 16, 18, 23}) EXPECT_EQ(r[silent].text, "") << silent;
    EXPECT_EQ(r[8].text, "Illegal move: e7e4\n");
    EXPECT_EQ(r[10].text, "Illegal move: e2e5\n");
    for (int forced : {14, 15, 17}) EXPECT_TRUE(r[forced].engineMove.empty()) << forced;
    EXPECT_NE(r[17].text.find("#5 ----p---\n#4 ----P---\n#3 -----N--\n"), std::string::npos) << r[17].text;
}

TEST_P(DriverSession, ResultClaimsOnlyTheEngineMating) {
    const std::vector<std::string> commands = {
        "result 1-0",  // 0 no search yet
        "new",
        "go",
        "result 1-0",  // 3 after a budget-0 search
        "sd 3",
        "level 40 5 0",
        "setboard rnbqkbnr/pppp1ppp/8/4p3/8/5P2/PPPPP1PP/RNBQKBNR w KQkq - 0 2",
        "usermove g2g4",  // 7 mated by d8h4
        "result 0-1",     // 8
        "usermove e1f2",  // 9 White has no move
        "go",             // 10
        "result 0-1",     // 11 the score stays
        "new",
        "usermove e2e4",   // 13 an ordinary score
        "result 1/2-1/2",  // 14
        "setboard r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
        "usermove h5f7",  // 16 the user mates
        "result 1-0",     // 17
        "usermove e8e7",  // 18
        "go",             // 19
        "quit"};
    Session s = play(GetParam(), commands);
    const std::vector<Reply>& r = s.replies;
    EXPECT_EQ(r[7].engineMove, "d8h4");
    EXPECT_GT(r[7].evalScore, 29900);
    EXPECT_EQ(r[8].text, "\ncomputer mates\n");
    EXPECT_EQ(r[9].text, "Illegal move: e1f2\n");
    EXPECT_EQ(r[10].text, "");
    EXPECT_EQ(r[11].text, "\ncomputer mates\n");
    EXPECT_TRUE(r[13].hasEval);
    EXPECT_LE(std::abs(r[13].evalScore), 29900);
    for (int quiet : {0, 3, 14, 17}) EXPECT_EQ(r[quiet].text, "") << quiet;
    // The engine, mated, has no answer: only the diagram of the user's move.
    EXPECT_TRUE(r[16].engineMove.empty());
    EXPECT_EQ(r[16].text.find("#NPS"), std::string::npos);
    EXPECT_EQ(r[18].text, "Illegal move: e8e7\n");
    EXPECT_EQ(r[19].text, "");
}

// The move budget shows in the search: budget 0 prints the header and no
// thinking line, a budget of a second or more lets iterations run.
TEST_P(DriverSession, MoveBudgetFromLevelAndTime) {
    enum Estimate { ANY, START_UP_VALUE, MEASURED };
    struct Case {
        std::vector<std::string> clock;
        bool thinks;
        Estimate estimate;
    };
    const Case cases[] = {
        {{"setboard " + InitialFen}, false, START_UP_VALUE},             // no clock yet; setboard keeps the estimate
        {{"time 30000"}, true, ANY},                                     // before any level: 29500 / 39 cs
        {{"new", "level 40 0:30 0"}, false, MEASURED},                   // 30 s / 40 moves truncates to 0
        {{"new", "level 40 0:40 0"}, true, MEASURED},                    // 1 s
        {{"new", "level 0 0:30 0"}, false, MEASURED},                    // 0 moves count as 40
        {{"new", "level 0 0:40 0 12"}, true, MEASURED},                  // the increment is ignored
        {{"new", "level 40 0:30 0", "time 300"}, true, MEASURED},        // less than the reserve: 1 s
        {{"new", "level 40 0:30 0", "otim 900000"}, false, MEASURED},    // the opponent's clock is unused
        {{"new", "level 40 0:40 0", "level 40 zz 0"}, false, MEASURED},  // minutes kept (0), seconds cleared
        {{"new", "level 40 0:30 0", "time 100000", "level 40 0:30 0"}, false, MEASURED},
        {{"new", "level 40 5" + std::string(200, 'x') + " 0"}, true, MEASURED},  // a long base word is cut
    };
    std::vector<std::string> commands = {"sd 2"};
    std::vector<size_t> goAt;
    for (const Case& c : cases) {
        commands.insert(commands.end(), c.clock.begin(), c.clock.end());
        goAt.push_back(commands.size());
        commands.push_back("go");
    }
    commands.push_back("quit");
    Session s = play(GetParam(), commands);
    for (size_t i = 0; i < goAt.size(); i++) {
        const Reply& r = s.replies[goAt[i]];
        SCOPED_TRACE(::testing::Message() << "case " << i << ": " << cases[i].clock.back());
        EXPECT_FALSE(r.engineMove.empty());
        EXPECT_EQ(r.thinkingLines > 0, cases[i].thinks) << r.text;
        if (cases[i].estimate == START_UP_VALUE) {
            EXPECT_EQ(r.nps, "100000.000000");
        } else if (cases[i].estimate == MEASURED) {
            EXPECT_EQ(r.nps, s.measuredNps);
        }
    }
}

TEST_P(DriverSession, UserMovesAreJudgedByTheLaws) {
    // Played in force mode after the set-up; a word marked "!" must be refused
    // and change nothing, which the next word, for the same side, shows. The
    // row is part of the diagram after the last move.
    struct Case {
        const char* fen;
        const char* words;
        const char* row;
    };
    const Case cases[] = {
        // empty or enemy origin, impossible geometry, malformed words
        {InitialFen.c_str(),
         "!e3e4 !e7e5 !e2e5 !g1g3 !a1a3 !f1c4 !e1e2 !b1d2 !e2d3 !g1f3q !e2e4q !e9e4 !e2 !e2e4x !zz !i2i4 "
         "!E2E4 !e2e4qq !a0a1 e2e4",
         "#4 ----P---"},
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "!e2c3 !e2g1 e1f2", "#2 ----NK--"},       // pinned knight
        {"4k3/4r3/8/8/8/8/8/R3K3 w - - 0 1", "!a1a2 !e1e2 !e1c1 e1d1", "#1 R--K----"},  // check ignored
        // promotions: the letter is required on the last rank and only there
        {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "!e7e8 !e7e8k !e7e8p !e1e2q e7e8n", "#8 ----N---"},
        {"3r4/4P3/8/8/8/8/k7/4K3 w - - 0 1", "!e7d8 e7d8R", "#8 ---R----"},
        {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "!a2a1 a2a1b", "#1 b---K---"},
        // a letter naming the moving piece itself is still no promotion
        {"3qk3/8/8/8/8/8/8/R2QKBN1 w - - 0 1", "!a1a7r !d1d4q !g1f3n !f1c4b !e1e2k a1a7", "#7 R-------"},
        // castling the engine itself would not play, and castling the laws refuse
        {"4k2r/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "#1 -----RK-"},             // the rook on h1 is attacked
        {"1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", "#1 --KR----"},            // b1 is attacked
        {"r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1", "e8c8", "#8 --kr---r"},          // "Kq" gives the engine only K
        {"4kr2/8/8/8/8/8/8/4K2R w K - 0 1", "!e1g1 e1d1", "#1 ---K---R"},       // crossing f1 attacked
        {"4k1r1/8/8/8/8/8/8/4K2R w K - 0 1", "!e1g1 h1h2", "#2 -------R"},      // landing on g1 attacked
        {"4k3/8/8/8/8/8/8/4K1NR w K - 0 1", "!e1g1 g1f3", "#3 -----N--"},       // g1 occupied
        {"4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", "!e1c1 b1c3", "#3 --N-----"},       // b1 occupied
        {"3rk3/8/8/8/8/8/8/R3K3 w Q - 0 1", "!e1c1 a1a2", "#2 R-------"},       // crossing d1 attacked
        {"4k3/8/8/8/8/8/8/4K3 w KQ - 0 1", "!e1g1 !e1c1 e1e2", "#2 ----K---"},  // no rooks
        // castling after the king or a rook has moved and come back, or a rook
        // was captured on its corner and another took its place
        {InitialFen.c_str(), "e2e4 e7e5 g1f3 g8f6 f1e2 f8e7 e1f1 e8f8 f1e1 f8e8 !e1g1 d2d3 !e8g8 d7d6",
         "#6 ---p-n--"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1d1 e8d8 d1e1 d8e8 !e1g1 !e1c1 e1e2 !e8g8 !e8c8 e8e7",
         "#7 ----k---"},
        {"r3k2r/3p1p2/8/8/8/8/3P1P2/R3K2R w KQkq - 0 1", "h1h2 h8h7 h2h1 h7h8 !e1g1 e1c1 !e8g8 e8c8", "#8 --kr---r"},
        {"r3k2r/3p1p2/8/8/8/8/3P1P2/R3K2R w KQkq - 0 1", "a1a2 a8a7 a2a1 a7a8 !e1c1 e1g1 !e8c8 e8g8", "#8 r----rk-"},
        {"4k3/8/8/8/8/8/5n1R/R3K2R b KQ - 0 1", "f2h1 h2h1 e8e7 !e1g1 e1c1", "#1 --KR---R"},
        {"r3k2r/5N1r/8/8/8/8/8/4K3 w kq - 0 1", "f7h8 h7h8 e1e2 !e8g8 e8c8", "#8 --kr---r"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "!e1g1 !e1c1 e1f1 !e8g8 !e8c8 e8d8", "#8 r--k---r"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", "!e1c1 e1g1 !e8g8 e8c8", "#8 --kr---r"},
        // en passant: right after the double step, or after a set-up naming the square
        {InitialFen.c_str(), "e2e4 a7a6 e4e5 d7d5 e5d6", "#5 --------"},
        {InitialFen.c_str(), "e2e4 a7a6 e4e5 d7d5 h2h3 h7h6 !e5d6 e5e6", "#6 p---P--p"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "#5 --------"},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", "#4 --------"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "!e5d6 e1e2", "#5 ---pP---"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e1e2 e8e7 !e5d6 e2e3", "#3 ----K---"},
        {"8/8/8/K2pP2r/8/8/8/4k3 w - d6 0 1", "!e5d6 a5a6", "#6 K-------"},  // would expose the king
    };
    std::vector<std::string> commands;
    struct Expectation {
        size_t at;
        std::string word;
        bool legal;
    };
    std::vector<Expectation> expected;
    std::vector<std::pair<size_t, const char*>> rows;
    for (const Case& c : cases) {
        commands.push_back(std::string("setboard ") + c.fen);
        commands.push_back("force");
        std::istringstream words(c.words);
        for (std::string word; words >> word;) {
            const bool legal = word[0] != '!';
            if (!legal) word.erase(0, 1);
            expected.push_back({commands.size(), word, legal});
            commands.push_back("usermove " + word);
        }
        rows.push_back({commands.size() - 1, c.row});
    }
    commands.push_back("quit");
    Session s = play(GetParam(), commands);
    for (const Expectation& e : expected) {
        const std::string& text = s.replies[e.at].text;
        if (e.legal) {
            EXPECT_EQ(text.compare(0, 15, "###ABCDEFGH###\n"), 0) << e.word << "\n" << text;
        } else {
            EXPECT_EQ(text, "Illegal move: " + e.word + "\n");
        }
    }
    for (const auto& row : rows)
        EXPECT_NE(s.replies[row.first].text.find(std::string(row.second) + "\n"), std::string::npos)
            << commands[row.first] << "\n"
            << s.replies[row.first].text;
}

// A rook captured on its corner takes that corner's castling with it, even
// once another rook stands there: after g2h1, the engine's own answer h5h1
// (so the user's h5h1 is refused) and a7a6, it must not castle; and the same
// line played in force mode, then go.
TEST_P(DriverSession, NoCastlingOnceTheRookIsCapturedOnItsCorner) {
    const std::string setup = "setboard 5k2/p3p1pp/8/7R/B1B5/8/6b1/4K2R b K - 0 1";
    const std::vector<std::string> commands = {setup,            // 0
                                               "usermove g2h1",  // 1 answered h5h1
                                               "usermove h5h1",  // 2 refused
                                               "usermove a7a6",  // 3 answered
                                               "go",             // 4 nothing once it has answered
                                               setup,
                                               "force",  // 5, 6
                                               "usermove g2h1",
                                               "usermove h5h1",
                                               "usermove a7a6",  // 7-9 made, not answered
                                               "go",             // 10 the engine moves
                                               "quit"};
    Session s = play(GetParam(), commands);
    const std::vector<Reply>& r = s.replies;
    EXPECT_EQ(r[1].engineMove, "h5h1");  // a white rook back on h1
    EXPECT_EQ(r[2].text, "Illegal move: h5h1\n");
    EXPECT_TRUE(r[3].hasEval);
    EXPECT_EQ(r[4].text, "");
    for (int moved : {3, 10}) {
        EXPECT_FALSE(r[moved].engineMove.empty()) << moved;
        EXPECT_NE(r[moved].engineMove, "e1g1") << moved;
    }
}

TEST_P(DriverSession, GameOfThousandsOfPliesGoesOn) {
    // Knights out and back: far more plies than any real game, past the point
    // where the history drops its oldest entries. It ends in the initial position.
    std::vector<std::string> commands = {"xboard", "force"};
    for (int i = 0; i < 2500; i++)
        for (const char* move : {"g1f3", "g8f6", "f3g1", "f6g8"}) commands.push_back(std::string("usermove ") + move);
    const size_t go = commands.size() + 2;
    for (const char* command :
         {"sd 3", "level 40 5 0", "go", "usermove g8f6", "usermove b8c6", "usermove e7e6", "quit"})
        commands.push_back(command);
    Session s = play(GetParam(), commands);
    EXPECT_FALSE(s.replies[go].engineMove.empty());
    EXPECT_TRUE(s.replies[go + 1].hasEval);
    EXPECT_TRUE(s.replies[go + 2].hasEval);
}

TEST_P(DriverSession, EndOfInput) {
    // A NUL inside a line does not end the input; the last line, without its
    // newline, is carried out (here with the engine's answer); then status 0.
    const std::vector<std::string> commands = {"force", std::string("usermove e2e4\0junk", 18), "usermove e7e5", "new",
                                               "usermove d2d4"};
    std::string input;
    for (const std::string& command : commands) input += command + "\n";
    input.pop_back();
    Session s = play(GetParam(), commands, input);
    EXPECT_NE(s.replies[2].text.find("#5 ----p---\n#4 ----P---\n"), std::string::npos) << s.replies[2].text;
    EXPECT_TRUE(s.replies[4].hasEval);
}

// ---------------------------------------------------------------------------
// Self-tests.

class DriverSelfTest : public ::testing::TestWithParam<const char*> {
  protected:
    bool roundsToNearest() const { return std::string(GetParam()) == TARNOK64_PATH; }
};

TEST_P(DriverSelfTest, PerftCountsFromTheInitialPositionAndExits) {
    // Whatever the game, the count starts from the initial position.
    EngineRun r = runEngine(GetParam(), "force\nusermove e2e4\nperft\nquit\n");
    EXPECT_EQ(r.exitStatus, 0);
    const RefBoard initial = fromFen(InitialFen);
    EXPECT_EQ(afterStartup(r.output), "> > " + diagram(applyMove(initial, "e2e4")) + "> Doing Perft depth 5:\n" +
                                          diagram(initial) + "Nodecount:5072213 \n");
}

TEST_P(DriverSelfTest, SuiteReportsSixBlocksAndConsistentTotals) {
    struct Row {
        const char* fen;
        const char* printed;
        const char* key;
    };
    const Row rows[6] = {
        {"1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b ---- - 0 1", "d6d1", "d6d1"},
        {"3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w ---- - 0 1", "d5", "d4d5"},
        {"2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b ---- - 0 1", "f6f5", "f6f5"},
        {"rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq - 0 1", "e5e6", "e5e6"},
        {"r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w ---- - 0 1", "c3d5", "c3d5"},
        {"2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1P5/8 w ---- - 0 1", "g5g6", "g5g6"},
    };
    EngineRun run = runEngine(GetParam(), "test\n", SUITE_SECONDS);
    EXPECT_EQ(run.exitStatus, 0);
    const std::string report = afterStartup(run.output);
    Cursor c(report);
    int found = 0;
    double seconds = 0;
    uint32_t nodes = 0;
    int row = 0;
    try {
        c.expect("> ");
        for (; row < 6; row++) {
            const RefBoard board = fromFen(rows[row].fen);
            c.expect("Doing BK Test 0" + std::to_string(row + 1) + ":\n" + diagram(board));
            std::string l;
            std::smatch m;
            int lastDepth = 0;
            unsigned long lastNodes = 0;
            while ((l = c.line()).rfind("searched: ", 0) != 0) {
                if (std::regex_match(l, m, ThinkingLine)) {
                    if (!contains(legalMoves(board), m[5])) throw Mismatch{"illegal move in " + l};
                    lastDepth = std::stoi(m[1]);
                    lastNodes = std::stoul(m[4]);
                } else if (l[0] != '#' && l != "depth score time nodes move") {
                    throw Mismatch{"unexpected line \"" + l + "\""};
                }
            }
            EXPECT_EQ(lastDepth, 9) << "row " << row + 1;
            EXPECT_EQ(l, std::string("searched: ") + rows[row].printed);
            c.expect("found:move ");
            const std::string move = c.line();
            if (!contains(legalMoves(board), move)) throw Mismatch{"found an illegal move " + move};
            found += move == rows[row].key;
            l = c.line();
            if (!std::regex_match(l, m, std::regex(R"(time: (\d+\.\d{6}) )")))
                throw Mismatch{"time line \"" + l + "\""};
            seconds += std::stod(m[1]);
            nodes += uint32_t(lastNodes);
        }
        const int wholeSeconds = roundsToNearest() ? int(std::nearbyint(seconds)) : int(seconds);
        c.expect("\n\ntotal found: " + std::to_string(found) + " \ntotal seconds: " + std::to_string(wholeSeconds) +
                 " \ntotal nodes: " + std::to_string(nodes) + " \n\n\n");
        if (!c.atEnd()) throw Mismatch{"output after the totals"};
    } catch (const Mismatch& m) {
        ADD_FAILURE() << "in block " << row + 1 << ": " << m.what << "\n--- output from there:\n" << c.ahead();
    }
}

const auto BuildName = [](const testing::TestParamInfo<const char*>& param) {
    return std::string(param.index == 0 ? "tarnok64" : "tarnok32");
};
INSTANTIATE_TEST_SUITE_P(BothBuilds, DriverSession, ::testing::Values(TARNOK64_PATH, TARNOK32_PATH), BuildName);
INSTANTIATE_TEST_SUITE_P(BothBuilds, DriverSelfTest, ::testing::Values(TARNOK64_PATH, TARNOK32_PATH), BuildName);

}  // namespace
