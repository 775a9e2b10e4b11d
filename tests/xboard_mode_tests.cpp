// The front-end mode (--xboard), driven the way xboard drives it: command
// sequences for takeback, side switches, Edit Game, set-ups, ping and the
// clock. A small reference board of our own follows every session, so the walk
// knows what each command must print and accounts for every byte of output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"
#include "reference_board.h"

namespace {

// Every session is short; the sanitizer build on a loaded machine is slow.
constexpr int SESSION_SECONDS = 120;

const std::string InitialFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Played before every session's own commands, as xboard starts a game with
// its thinking output shown ("post"): the budget is some seconds a move, so
// the depth limit alone ends each search.
const std::vector<std::string> Preamble = {"xboard", "memory 16", "level 40 5 0", "post",
                                           "time 30000", "otim 30000", "sd 2"};

// A set-up read as a front end means it: castling by letter, a right kept
// only while its king and rook stand at home; the en-passant square only
// where the last move can have been the double step past it.
RefBoard fromFen(const std::string& fen) {
    RefBoard b;
    std::istringstream in(fen);
    std::string placement, side = "w", castling = "-", enPassant = "-";
    in >> placement >> side >> castling >> enPassant >> b.halfmoves;
    placePieces(b, placement);
    b.side = side == "b" ? 1 : 0;
    for (int i = 0; i < 4; i++)
        b.rights[i] = castling.find("KQkq"[i]) != std::string::npos && b.square[KingHome[i]] == pieceOf(i / 2, 'k') &&
                      b.square[RookHome[i]] == pieceOf(i / 2, 'r');
    if (enPassant.size() == 2 && enPassant[0] >= 'a' && enPassant[0] <= 'h' && enPassant[1] >= '1' &&
        enPassant[1] <= '8') {
        const int s = squareOf(enPassant, 0), forward = b.side == 0 ? 8 : -8;
        if (s / 8 == (b.side == 0 ? 5 : 2) && b.square[s] == '-' && b.square[s + forward] == '-' &&
            b.square[s - forward] == pieceOf(b.side ^ 1, 'p'))
            b.enPassant = s;
    }
    return b;
}

bool checkmated(const RefBoard& b) { return inCheck(b) && legalMoves(b).empty(); }

// A set-up the mode takes: every field it has well formed (placement and
// side at least), one king a side, no pawn on the first or last rank, the
// side not to move not in check.
bool chessPosition(const std::string& fen) {
    std::istringstream in(fen);
    std::vector<std::string> f;
    for (std::string w; in >> w;) f.push_back(w);
    if (f.size() < 2 || f.size() > 6) return false;
    std::istringstream placement(f[0]);
    int ranks = 0;
    for (std::string rank; std::getline(placement, rank, '/'); ranks++) {
        int files = 0;
        for (char c : rank) files += c >= '1' && c <= '8' ? c - '0' : c && std::strchr("PNBRQKpnbrqk", c) ? 1 : 100;
        if (files != 8) return false;
    }
    if (ranks != 8 || f[0].back() == '/' || (f[1] != "w" && f[1] != "b")) return false;
    if (f.size() > 2) {
        if (f[2].empty() || f[2].size() > 4 || f[2].find_first_not_of("KQkq-") != std::string::npos) return false;
        for (char c : std::string("KQkq"))
            if (std::count(f[2].begin(), f[2].end(), c) > 1) return false;
    }
    if (f.size() > 3 && f[3] != "-" &&
        !(f[3].size() == 2 && f[3][0] >= 'a' && f[3][0] <= 'h' && (f[3][1] == '3' || f[3][1] == '6')))
        return false;
    for (size_t i = 4; i < f.size(); i++)
        if (f[i].find_first_not_of("0123456789") != std::string::npos) return false;
    RefBoard b = fromFen(fen);
    for (char k : {'K', 'k'})
        if (std::count(b.square, b.square + 64, k) != 1) return false;
    for (int file = 0; file < 8; file++)
        if (kindOf(b.square[file]) == 'p' || kindOf(b.square[56 + file]) == 'p') return false;
    b.side ^= 1;
    return !inCheck(b);
}

// The side to move's moves that mate at once.
std::vector<std::string> matesInOne(const RefBoard& b) {
    std::vector<std::string> mates;
    for (const std::string& m : legalMoves(b))
        if (checkmated(applyMove(b, m))) mates.push_back(m);
    return mates;
}

// The side to move's moves after which every reply allows a mate at once.
std::vector<std::string> matesInTwo(const RefBoard& b) {
    std::vector<std::string> mates;
    for (const std::string& m : legalMoves(b)) {
        const RefBoard after = applyMove(b, m);
        const std::vector<std::string> replies = legalMoves(after);
        bool forced = !replies.empty();
        for (const std::string& r : replies) forced = forced && !matesInOne(applyMove(after, r)).empty();
        if (forced) mates.push_back(m);
    }
    return mates;
}

// ---------------------------------------------------------------------------
// Reading the output.

const std::string FeatureLines =
    "feature done=0\n"
    "feature myname=\"Tarnok 0181 KW\"\n"
    "feature ping=1\n"
    "feature setboard=1\n"
    "feature usermove=1\n"
    "feature time=1\n"
    "feature memory=1\n"
    "feature smp=1\n"
    "feature sigint=0\n"
    "feature analyze=1\n"
    "feature exclude=1\n"
    "feature colors=0\n"
    "feature reuse=1\n"
    "feature san=0\n"
    "feature debug=1\n"
    "feature nps=0\n"
    "feature variants=\"normal,fischerandom\"\n"
    "feature option=\"Use Book -check 1\"\n"
    "feature option=\"Classic search -check 0\"\n"
    "feature option=\"Book File -file \"\n"
    "feature option=\"MultiPV -spin 1 1 32\"\n"
    "feature option=\"Strength (Elo) -spin 2500 1000 2500\"\n"
    "feature option=\"EvalFile -file <carried>\"\n"
    "feature option=\"Clear Hash -button\"\n"
    "feature done=1\n";

const std::regex SearchHeader(R"(#NPS: \d+\.\d{6})");
// Depth, score, centiseconds, nodes, and the line the engine expects.
const std::regex ThinkingLine(R"((\d+) (-?\d+) (\d+) (\d+) ([a-h][1-8][a-h][1-8][qrbn]?)((?: [a-h][1-8][a-h][1-8][qrbn]?)*))");
const std::regex EvalLine(R"(# eval score = -?\d+)");
// The only kinds of line a front end may see: comments, features, moves,
// answers to ping, refusals, results, hints, status and book lines, thinking
// lines and blank lines.
const std::regex KnownLine(
    R"(#.*|feature .*|move [a-h][1-8][a-h][1-8][qrbn]?|pong( .*)?|Illegal move: .*|Error \(unknown (command|option)\): .*|)"
    R"(tellusererror Illegal position|(1-0|0-1|1/2-1/2) \{[A-Za-z ]+\}|Hint: [a-h][1-8][a-h][1-8][qrbn]?|)"
    R"(stat01: \d+ \d+ \d+ \d+ \d+( [a-h][1-8][a-h][1-8][qrbn]?)?|\t.*|)"
    R"((\d+) (-?\d+) (\d+) (\d+) ([a-h][1-8][a-h][1-8][qrbn]?)((?: [a-h][1-8][a-h][1-8][qrbn]?)*)|)");

struct Thinking {
    int depth, score, centiseconds;
    unsigned long nodes;
    std::string move;
};

// What one command printed.
struct Reply {
    std::string text;
    std::string engineMove;  // empty when the engine made no move
    std::vector<Thinking> thinking;
    size_t searchAt = 0, moveAt = 0;  // where the search header and the move line stand in the output
};

struct Session {
    EngineRun run;
    double seconds = 0;             // wall-clock time of the whole run
    std::vector<Arrival> arrivals;  // when watched
    std::vector<Reply> replies;     // one for each command

    // When the byte at offset arrived.
    double arrivalOf(size_t offset) const {
        for (const Arrival& a : arrivals)
            if (a.size > offset) return a.seconds;
        return seconds;
    }
    // From the search's header to its move line: the time the move took.
    double moveSeconds(const Reply& r) const { return arrivalOf(r.moveAt) - arrivalOf(r.searchAt); }
};

// The game as the front end sees it.
struct Game {
    RefBoard board = fromFen(InitialFen);
    std::vector<RefBoard> before;  // the position before each ply since new or setboard
    bool force = false;
    bool thinking = false;  // none until post, and none again after nopost
    bool refused = false;  // the last setboard was refused: no move is made or taken
};

// What a repetition compares: the squares, the side to move, the rights, and
// the en-passant square where a pawn of the side to move stands beside the
// pawn that passed it (the position key's rule).
std::string positionId(const RefBoard& b) {
    std::string id(b.square, 64);
    id += char('0' + b.side);
    for (bool right : b.rights) id += right ? '1' : '0';
    if (b.enPassant >= 0) {
        const int passed = b.enPassant + (b.side == 0 ? -8 : 8);
        for (int step : {-1, 1})
            if (onBoard(passed % 8 + step, passed / 8) && b.square[passed + step] == pieceOf(b.side, 'p'))
                id += squareName(b.enPassant);
    }
    return id;
}

// Kings alone, one minor piece, or bishops all on squares of one colour.
bool insufficientMaterial(const RefBoard& b) {
    int minors = 0, knights = 0, bishopColours = 0;
    for (int s = 0; s < 64; s++) {
        const char kind = kindOf(b.square[s]);
        if (kind == 'p' || kind == 'r' || kind == 'q') return false;
        minors += kind == 'n' || kind == 'b';
        knights += kind == 'n';
        if (kind == 'b') bishopColours |= 1 << ((s % 8 + s / 8) % 2);
    }
    return minors <= 1 || (knights == 0 && bishopColours != 3);
}

// The result line the mode prints for the game as it stands, "" while it goes
// on; draws by rule only after the engine's own move.
std::string resultLine(const Game& g, bool afterEngineMove) {
    const RefBoard& b = g.board;
    if (legalMoves(b).empty()) {
        if (!inCheck(b)) return "1/2-1/2 {Stalemate}\n";
        return b.side == 0 ? "0-1 {Black mates}\n" : "1-0 {White mates}\n";
    }
    if (!afterEngineMove) return "";
    if (b.halfmoves >= 100) return "1/2-1/2 {Draw by fifty move rule}\n";
    const std::string id = positionId(b);
    int seen = 1;
    for (const RefBoard& earlier : g.before) seen += positionId(earlier) == id;
    if (seen >= 3) return "1/2-1/2 {Draw by repetition}\n";
    if (insufficientMaterial(b)) return "1/2-1/2 {Insufficient material}\n";
    return "";
}

// The command words of the mode that print nothing of their own.
const std::vector<std::string> SilentWords = {
    "xboard", "time", "otim", "level", "st", "sd", "depth", "memory", "cores", "random", "force", "white", "black",
    "result", "accepted", "rejected", "hard", "easy", "post", "nopost", "computer", "name", "rating", "ics",
    "draw", "?", ".", "exit"};

// Two squares and at most one character more: a move, with or without usermove.
bool isMoveWord(const std::string& w) {
    auto square = [&](size_t i) { return w[i] >= 'a' && w[i] <= 'h' && w[i + 1] >= '1' && w[i + 1] <= '8'; };
    return (w.size() == 4 || w.size() == 5) && square(0) && square(2);
}

void makeMove(Game& g, const std::string& move) {
    g.before.push_back(g.board);
    g.board = applyMove(g.board, move);
}

// The search's output and the engine's move, after "go" or as the answer to a user move.
void readEngineTurn(Cursor& c, Game& g, Reply& r, bool answersUser) {
    const std::vector<std::string> legal = legalMoves(g.board);
    if (legal.empty()) {  // no move: the result instead
        c.expect(resultLine(g, false));
        return;
    }
    bool header = false;
    std::string shown;
    std::smatch m;
    for (;;) {
        const size_t at = c.position();
        const std::string l = c.line();
        if (l == "###ABCDEFGH###") {
            if (!answersUser) throw Mismatch{"a diagram after go"};
            shown = l + "\n";
            for (int i = 0; i < 8; i++) shown += c.line() + "\n";
            if (!c.startsWith("move ")) throw Mismatch{"the answer's diagram is not followed by its move line"};
        } else if (l.rfind("move ", 0) == 0) {
            r.engineMove = l.substr(5);
            r.moveAt = at;
            break;
        } else if (std::regex_match(l, SearchHeader)) {
            if (header) throw Mismatch{"a second search header"};
            header = true;
            r.searchAt = at;
            if (c.line() != "# depth score time nodes move") throw Mismatch{"header without its column line"};
        } else if (header && std::regex_match(l, m, ThinkingLine)) {
            if (!contains(legal, m[5])) throw Mismatch{"thinking line names an illegal move: " + l};
            // The expected line is played out on the reference board: legal
            // moves only, and no position twice.
            RefBoard line = g.board;
            std::vector<std::string> seen = {positionId(line)};
            std::istringstream moves(m[5].str() + m[6].str());
            for (std::string move; moves >> move;) {
                if (!contains(legalMoves(line), move)) throw Mismatch{"an illegal move in the line: " + l};
                line = applyMove(line, move);
                if (contains(seen, positionId(line))) throw Mismatch{"the line repeats a position: " + l};
                seen.push_back(positionId(line));
            }
            r.thinking.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoul(m[4]), m[5]});
        } else if (!l.empty() && l[0] != '#') {
            throw Mismatch{"unexpected line \"" + l + "\""};
        }
    }
    if (!header && g.thinking) throw Mismatch{"a move without a search (there is no book)"};
    if (header && !g.thinking) throw Mismatch{"thinking output without post"};
    if (!contains(legal, r.engineMove)) throw Mismatch{"the engine played an illegal move: " + r.engineMove};
    makeMove(g, r.engineMove);
    if (answersUser) {
        if (shown != diagram(g.board))
            throw Mismatch{"answer's diagram:\n" + shown + "should be:\n" + diagram(g.board)};
        std::string l;
        while ((l = c.line()).empty()) continue;
        if (!std::regex_match(l, EvalLine)) throw Mismatch{"expected the eval score line, got \"" + l + "\""};
    }
    c.expect(resultLine(g, true));
}

// Returns false once the command ends the session.
bool readCommand(Cursor& c, Game& g, Reply& r, const std::string& command) {
    std::istringstream in(command);
    std::string word, argument;
    in >> word >> argument;
    if (isMoveWord(word)) {
        argument = word;
        word = "usermove";
    }
    if (word == "protover") {
        c.expect(FeatureLines);
    } else if (word == "setboard" && !chessPosition(command.substr(9))) {
        c.expect("tellusererror Illegal position\n");
        g.refused = true;
    } else if (word == "new" || word == "setboard") {
        g.board = fromFen(word == "new" ? InitialFen : command.substr(9));
        g.before.clear();
        g.refused = false;
        if (word == "new") g.force = false;
        c.expect(diagram(g.board));
    } else if (word == "force") {
        g.force = true;
    } else if (word == "go") {
        g.force = false;
        if (!g.refused) readEngineTurn(c, g, r, false);
    } else if (word == "usermove") {
        std::string move = argument;
        if (move.size() == 5 && std::strchr("QRBN", move[4])) move[4] = char(std::tolower(move[4]));
        if (g.refused || !contains(legalMoves(g.board), move)) {
            c.expect("Illegal move: " + argument + "\n");
            return true;
        }
        makeMove(g, move);
        c.expect(diagram(g.board));
        if (!g.force) readEngineTurn(c, g, r, true);
    } else if (word == "undo" || word == "remove") {
        const size_t plies = std::min(g.before.size(), size_t(word == "undo" ? 1 : 2));
        if (plies == 0) return true;
        g.board = g.before[g.before.size() - plies];
        g.before.resize(g.before.size() - plies);
        c.expect(diagram(g.board));
    } else if (word == "ping") {
        c.expect(argument.empty() ? "pong\n" : "pong " + argument + "\n");
    } else if (word == "post" || word == "nopost") {
        g.thinking = word == "post";
    } else if (word == "hint") {
        // A legal move whenever the position has one (none after a refused set-up).
        if (!g.refused && !legalMoves(g.board).empty()) {
            if (!c.startsWith("Hint: ")) throw Mismatch{"no hint"};
            if (!contains(legalMoves(g.board), c.line().substr(6))) throw Mismatch{"a hint that is no legal move"};
        }
    } else if (word == "bk") {
        c.expect("\tno book moves for this position\n\n");  // these sessions play without a book
    } else if (word == "option") {
        const std::string name = command.substr(7, command.find('=') == std::string::npos ? std::string::npos
                                                                                         : command.find('=') - 7);
        if (name != "Use Book" && name != "Book File" && name != "Clear Hash" && name != "Classic search" &&
            name != "MultiPV" && name != "Strength (Elo)")
            c.expect("Error (unknown option): " + name + "\n");
    } else if (word == "quit") {
        return false;
    } else if (!contains(SilentWords, word)) {
        c.expect("Error (unknown command): " + word + "\n");
    }
    return true;
}

std::string joined(const std::vector<std::string>& commands) {
    std::string input;
    for (const std::string& command : commands) input += command + "\n";
    return input;
}

// The front-end mode driven as a front end drives it, waiting for each
// answer (engine_process.h); the console reads everything at once.
EngineRun runTimed(const char* binary, const std::string& input, double& seconds,
                   const std::vector<std::string>& arguments = {"--xboard"}) {
    const auto start = std::chrono::steady_clock::now();
    const bool mode = std::find(arguments.begin(), arguments.end(), "--xboard") != arguments.end();
    EngineRun run = mode ? runPaced(binary, input, SESSION_SECONDS, nullptr, arguments)
                         : runEngine(binary, input, SESSION_SECONDS, nullptr, arguments);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_FALSE(run.timedOut);
    return run;
}

// The same in the mode, noting when each piece of its output arrives. The
// engine writes unbuffered, so a line arrives when it is printed.
EngineRun runWatched(const char* binary, const std::string& input, std::vector<Arrival>& arrivals) {
    EngineRun run = runPaced(binary, input, SESSION_SECONDS, nullptr, {"--xboard"}, &arrivals);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_FALSE(run.timedOut);
    return run;
}

// Start-up output in the mode: comment lines only, the banner among them,
// ending with the diagram of the initial position; no speed check yet.
size_t readStartup(const std::string& output) {
    const std::string initial = diagram(fromFen(InitialFen));
    const size_t at = output.find(initial);
    if (at == std::string::npos) throw Mismatch{"no initial diagram at start-up"};
    std::istringstream lines(output.substr(0, at));
    bool banner = false;
    for (std::string l; std::getline(lines, l);) {
        if (l.empty() || l[0] != '#' || l.rfind("#NPS", 0) == 0) throw Mismatch{"start-up line \"" + l + "\""};
        banner = banner || l == Banner;
    }
    if (!banner) throw Mismatch{"no banner line"};
    return at + initial.size();
}

// Runs the preamble, the commands and "quit" in the mode, and walks the
// output. The replies are those of the commands, the preamble's left out.
// Watched, the session also notes when its output arrives.
Session play(const char* binary, const std::vector<std::string>& ownCommands,
             const std::vector<std::string>& preamble = Preamble, bool watched = false) {
    std::vector<std::string> commands = preamble;
    commands.insert(commands.end(), ownCommands.begin(), ownCommands.end());
    commands.push_back("quit");
    Session s;
    if (watched) {
        s.run = runWatched(binary, joined(commands), s.arrivals);
        if (!s.arrivals.empty()) s.seconds = s.arrivals.back().seconds;
    } else {
        s.run = runTimed(binary, joined(commands), s.seconds);
    }
    EXPECT_EQ(s.run.output.find("> "), std::string::npos) << "a prompt in the mode";
    std::istringstream lines(s.run.output);
    for (std::string l; std::getline(lines, l);)
        EXPECT_TRUE(std::regex_match(l, KnownLine)) << "a line no front end expects: \"" << l << "\"";
    std::vector<Reply> replies(commands.size());
    Game g;
    size_t i = 0, at = 0;
    try {
        at = readStartup(s.run.output);
        Cursor c(s.run.output, at);
        for (bool going = true; i < commands.size() && going; i++) {
            at = c.position();
            going = readCommand(c, g, replies[i], commands[i]);
            replies[i].text = s.run.output.substr(at, c.position() - at);
        }
        at = c.position();
        if (!c.atEnd()) throw Mismatch{"output after the last command"};
    } catch (const Mismatch& m) {
        ADD_FAILURE() << "at command " << i << (i < commands.size() ? " \"" + commands[i] + "\"" : "") << ": " << m.what
                      << "\n--- output from there:\n"
                      << s.run.output.substr(at, 800);
    }
    s.replies.assign(replies.begin() + long(preamble.size()), replies.end());
    return s;
}

// "a, b, c" as a list of commands.
std::vector<std::string> list(const std::string& text) {
    std::vector<std::string> commands;
    std::istringstream in(text);
    for (std::string w; std::getline(in, w, ',');)
        if (w.find_first_not_of(' ') != std::string::npos) commands.push_back(w.substr(w.find_first_not_of(' ')));
    return commands;
}

class XboardMode : public ::testing::TestWithParam<const char*> {};

// ---------------------------------------------------------------------------

TEST_P(XboardMode, HandshakeIsAnsweredAtOnce) {
    // The walk checks the start-up block (comment lines, no speed check), the
    // silent "xboard", the feature lines, and that no prompt and no unknown
    // line appears; the words a front end sends that the engine has no use
    // for print nothing, other words get the protocol's error line: command
    // words match exactly.
    Session s = play(GetParam(),
                     list("xboard, protover 2, ping 1, accepted setboard, rejected nps, protover 2, new, random, hard, "
                          "easy, post, nopost, computer, name Fairy-Max, rating 2100 1900, ics -, white, black, "
                          "otim 100, ?, draw, hint, bk, fancy words, protoverfoo, xusermovex e2e4, usermovex e2e4, "
                          "Usermove e2e4, usermove e2e4"),
                     {}, true);
    EXPECT_EQ(s.replies[0].text, "");
    EXPECT_EQ(s.replies[1].text, FeatureLines);
    EXPECT_EQ(s.replies[5].text, FeatureLines);
    for (size_t i = 3; i <= 20; i++) {
        if (i == 5) continue;
        EXPECT_EQ(s.replies[i].text, i == 6 ? diagram(fromFen(InitialFen)) : "") << i;
    }
    EXPECT_EQ(s.replies[21].text.compare(0, 6, "Hint: "), 0) << s.replies[21].text;  // the walk checks the move
    EXPECT_EQ(s.replies[22].text, "\tno book moves for this position\n\n");
    EXPECT_EQ(s.replies[23].text, "Error (unknown command): fancy\n");
    EXPECT_EQ(s.replies[24].text, "Error (unknown command): protoverfoo\n");
    EXPECT_EQ(s.replies[25].text, "Error (unknown command): xusermovex\n");
    EXPECT_EQ(s.replies[26].text, "Error (unknown command): usermovex\n");
    EXPECT_EQ(s.replies[27].text, "Error (unknown command): Usermove\n");
    // Nothing stands between the hand-shake and the next answer: no speed
    // check (it took more than a second). The bound is generous for a loaded machine.
    const size_t features = s.run.output.find(FeatureLines);
    const size_t pong = s.run.output.find("pong 1\n");
    ASSERT_NE(features, std::string::npos);
    ASSERT_NE(pong, std::string::npos);
    EXPECT_LT(s.arrivalOf(pong) - s.arrivalOf(features + FeatureLines.size() - 1), 0.9);
}

// Each session is walked in full; the comments say what it shows.
TEST_P(XboardMode, TakebackRestoresTheGame) {
    const char* const sessions[] = {
        // Takeback of the user's move and the engine's answer; the user's next move is taken and answered.
        "new, sd 2, usermove e2e4, remove, usermove d2d4, remove, remove, usermove g1f3",
        // Back in force mode: the takebacks leave force mode on; never past the start of the game.
        "new, sd 2, force, usermove e2e4, usermove e7e5, undo, usermove c7c5, undo, undo, undo, usermove d2d4, go",
        // Nothing to take back right after new or setboard: nothing printed, nothing changed.
        "new, sd 2, undo, remove, usermove e2e4, setboard 4k3/8/8/8/8/8/8/R3K3 b Q - 0 1, remove, undo, usermove e8d7",
        // remove with one ply takes back that ply.
        "new, sd 2, force, usermove e2e4, remove, usermove d2d4, remove, go",
        // Undone castling: the rights come back with the king and rook.
        "setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1, force, usermove e1g1, undo, usermove h1h2, undo, "
        "usermove e1g1, usermove e8c8, undo, usermove a8a7, undo, undo, usermove e1c1, usermove e8c8, remove, go",
        // Undone captures and promotions: the piece and the right it carried come back.
        "setboard r3k3/8/8/8/4B3/8/8/4K3 w q - 0 1, force, usermove e4a8, undo, usermove e1d1, usermove e8c8",
        "setboard 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1, force, usermove b7b8n, undo, usermove b7b8q, undo, go, undo, "
        "usermove b7b8r",
        // Undone en passant, and an undone move after the double step: the capture is lawful again.
        "new, sd 2, force, usermove e2e4, usermove a7a6, usermove e4e5, usermove d7d5, usermove e5d6, undo, "
        "usermove h2h3, undo, usermove e5d6, undo, undo, usermove d7d5, usermove e5d6",
        // The same after a set-up that names the square, and for the engine itself, whose only move it is.
        "setboard 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1, force, usermove e5d6, undo, usermove e5d6, "
        "setboard 8/8/4p3/3pP3/8/1p6/2k5/K7 w - d6 0 1, go, undo, go, undo, usermove e5d6",
    };
    for (const char* session : sessions) {
        SCOPED_TRACE(session);
        play(GetParam(), list(session));
    }
}

// A random game in force mode over positions rich in castling, en passant
// and promotion: the user's moves, legal or not, takebacks of every kind,
// set-ups, and engine moves taken back at once, so the position stays known.
std::vector<std::string> randomSession(unsigned seed, int length) {
    const char* const setups[] = {"r3k2r/p1pp1ppp/8/8/8/8/P1PP1PPP/R3K2R w KQkq - 0 1",
                                  "r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R b Kq - 0 1", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
                                  "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"};
    RefBoard board = fromFen(InitialFen);
    std::vector<RefBoard> before;
    std::vector<std::string> commands = {"force"};
    auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    auto takeBack = [&](size_t plies) {
        plies = std::min(plies, before.size());
        if (plies) board = before[before.size() - plies];
        before.resize(before.size() - plies);
    };
    while (int(commands.size()) < length) {
        const unsigned roll = next(100);
        const std::vector<std::string> legal = legalMoves(board);
        if (roll < 60 && !legal.empty()) {
            const std::string move = legal[next(unsigned(legal.size()))];
            commands.push_back("usermove " + move);
            before.push_back(board);
            board = applyMove(board, move);
        } else if (roll < 64) {
            // A word that is legal in some other position, or never.
            commands.push_back(std::string("usermove ") + (next(2) ? "e1g1" : "e7e8q"));
            if (contains(legal, commands.back().substr(9))) commands.pop_back();
        } else if (roll < 74) {
            commands.push_back("undo");
            takeBack(1);
        } else if (roll < 80) {
            commands.push_back("remove");
            takeBack(2);
        } else if (roll < 88) {
            for (const char* command : {"go", "force", "undo"}) commands.push_back(command);
        } else if (roll < 94) {
            const char* fen = setups[next(4)];
            commands.push_back(std::string("setboard ") + fen);
            board = fromFen(fen);
            before.clear();
        } else {
            commands.push_back(next(2) ? "ping " + std::to_string(roll) : "new");
            if (commands.back() == "new") {
                commands.push_back("sd 2");  // new removes the depth limit
                commands.push_back("force");
                board = fromFen(InitialFen);
                before.clear();
            }
        }
    }
    return commands;
}

TEST_P(XboardMode, RandomSessionsFollowTheModel) {
    for (unsigned seed = 1; seed <= 3; seed++) {
        SCOPED_TRACE(seed);
        play(GetParam(), randomSession(seed, 400));
    }
}

TEST_P(XboardMode, GoMovesForTheSideToMoveAtAnyTime) {
    // Machine White and Machine Black after the engine has answered, again
    // and again, and right after new; with no move (mated, stalemated) go
    // says how the game has ended.
    Session s = play(GetParam(), list("new, sd 2, usermove e2e4, go, go, go, usermove b8c6, go, new, sd 2, go, go, "
                                      "setboard k2R4/7p/1K6/8/8/8/8/8 b - - 0 1, go, "
                                      "setboard k7/P7/1K6/8/8/8/8/8 b - - 0 1, go"));
    for (size_t i : {2, 3, 4, 5, 7, 10, 11}) EXPECT_FALSE(s.replies[i].engineMove.empty()) << i;
    EXPECT_EQ(s.replies[13].text, "1-0 {White mates}\n");
    EXPECT_EQ(s.replies[15].text, "1/2-1/2 {Stalemate}\n");
}

TEST_P(XboardMode, FirstVersionFrontEndsSendMovesBare) {
    // A front end of the protocol's first version (GNOME Chess): no protover,
    // the user's moves without usermove, and the words of that version taken
    // in silence. Every move is judged and answered as a usermove is.
    Session s = play(GetParam(),
                     list("random, level 40 5 0, sd 3, e2e4, computer, name Human, rating 1500 1500, white, black, "
                          "e2e5, d2d4, force, g1f3, e7e8q, go"),
                     {"xboard"});
    EXPECT_FALSE(s.replies[3].engineMove.empty());
    EXPECT_EQ(s.replies[9].text, "Illegal move: e2e5\n");
    EXPECT_FALSE(s.replies[10].engineMove.empty());
    EXPECT_EQ(s.replies[13].text, "Illegal move: e7e8q\n");
    EXPECT_FALSE(s.replies[14].engineMove.empty());
}

TEST_P(XboardMode, ThinkingLinesOnlyAfterPost) {
    // KDE Knights sends neither protover nor post and takes every line that
    // names a move for a move (its board once crashed on thinking lines):
    // played as it plays, with its "Hard" level's depth and sd and its memory,
    // the engine prints nothing but comments, its moves and the hint asked for
    // (the walk fails on a search header or a thinking line without post).
    Session s = play(GetParam(), list("depth 2, e2e4, d2d4, sd 2, memory 32, b1c3, hint"), {"xboard"});
    for (size_t i : {1, 2, 5}) {
        EXPECT_FALSE(s.replies[i].engineMove.empty()) << i;
        EXPECT_TRUE(s.replies[i].thinking.empty()) << i;
    }
    EXPECT_EQ(s.replies[6].text.compare(0, 6, "Hint: "), 0) << s.replies[6].text;
    std::istringstream lines(s.run.output);
    for (std::string l; std::getline(lines, l);)
        EXPECT_TRUE(l.empty() || l[0] == '#' || l.rfind("move ", 0) == 0 || l.rfind("Hint: ", 0) == 0) << l;

    // post turns them on, nopost off again; depth is sd, the word of older
    // front ends (GNOME Chess sends "depth 16"), and new removes it as well.
    s = play(GetParam(), list("level 40 5 0, sd 2, go, post, go, nopost, go, post, depth 1, go, new, depth 3, go"),
             {"xboard"});
    EXPECT_TRUE(s.replies[2].thinking.empty());
    EXPECT_FALSE(s.replies[4].thinking.empty());
    EXPECT_TRUE(s.replies[6].thinking.empty());
    ASSERT_FALSE(s.replies[9].thinking.empty());
    EXPECT_EQ(s.replies[9].thinking.back().depth, 1);
    ASSERT_FALSE(s.replies[12].thinking.empty());
    EXPECT_EQ(s.replies[12].thinking.back().depth, 3);
    for (size_t i : {2, 4, 6, 9, 12}) EXPECT_FALSE(s.replies[i].engineMove.empty()) << i;
}

TEST_P(XboardMode, SetupsThatAreNoPositionsAreRefused) {
    // Each is refused with the protocol's message; the engine then neither
    // takes a move nor makes one (the front end's board is not its own),
    // until a new game (the walk knows it).
    const char* const refused[] = {
        "garbage",
        "",
        "8/8/8/8/8/8/8/8 w - - 0 1",                 // no kings
        "4k3/8/8/8/8/8/8/8 w - - 0 1",               // no white king
        "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",            // two white kings
        "kK6/8/8/8/8/8/8/8 w - - 0 1",               // kings side by side: the side not to move in check
        "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",           // Black, not to move, in check
        "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",            // a pawn on the last rank
        "4k3/8/8/8/8/8/8/p3K3 b - - 0 1",            // on the first
        "4k3/8/8/8/8/8/8 w - - 0 1",                 // seven ranks
        "4k3/8/8/8/8/8/8/8/4K3 w - - 0 1",           // nine
        "4k3/8/8/8/8/8/8/4K4 w - - 0 1",             // nine files
        "4k3/8/8/8/8/8/8/4K2 w - - 0 1",             // seven
        "4k3/8/8/8/8/8/8/4K3/ w - - 0 1",            // a rank too many, empty
        "4k3/8/8/8/8/8/8/4X3 w - - 0 1",             // no such piece
        "4k3/8/8/8/8/8/8/4K3",                       // no side
        "4k3/8/8/8/8/8/8/4K3 x - - 0 1",             // no such side
        "4k3/8/8/8/8/8/8/4K3 w KK - 0 1",            // a right twice
        "4k3/8/8/8/8/8/8/4K3 w KQkqK - 0 1",         // five letters
        "4k3/8/8/8/8/8/8/4K3 w X - 0 1",             // no such right
        "4k3/8/8/3pP3/8/8/8/4K3 w - e9 0 1",         // en passant off the board
        "4k3/8/8/3pP3/8/8/8/4K3 w - i6 0 1",
        "4k3/8/8/3pP3/8/8/8/4K3 w - d 0 1",
        "4k3/8/8/3pP3/8/8/8/4K3 w - -- 0 1",
        "4k3/8/8/3pP3/8/8/8/4K3 w - d5 0 1",         // a rank no double step passes
        "4k3/8/8/8/8/8/8/4K3 w - - x 1",             // counts that are no numbers
        "4k3/8/8/8/8/8/8/4K3 w - - 0 -1",
        "4k3/8/8/8/8/8/8/4K3 w - - 0 1 more",        // a field too many
    };
    for (const char* fen : refused) {
        SCOPED_TRACE(fen);
        ASSERT_FALSE(chessPosition(fen));
        const std::string setup = "setboard " + std::string(fen);
        Session s = play(GetParam(), {"new", "sd 2", "force", "usermove e2e4", setup, "usermove e7e5", "go", "hint",
                                      "new", "sd 2", "go"});
        EXPECT_EQ(s.replies[4].text, "tellusererror Illegal position\n");
        EXPECT_EQ(s.replies[5].text, "Illegal move: e7e5\n");
        EXPECT_EQ(s.replies[6].text, "");
        EXPECT_EQ(s.replies[7].text, "");
        EXPECT_FALSE(s.replies[10].engineMove.empty());
        s = play(GetParam(), {"new", "sd 2", setup, "go", "e2e4"});
        EXPECT_EQ(s.replies[2].text, "tellusererror Illegal position\n");
        EXPECT_EQ(s.replies[3].text, "");
        EXPECT_EQ(s.replies[4].text, "Illegal move: e2e4\n");
    }
    // What is taken: the shortest form, and forms a front end may write.
    for (const char* fen : {"4k3/8/8/8/8/8/8/4K3 w", "4k3/8/8/8/8/8/8/4K3 b K-kq", "4k3/8/8/8/8/8/8/K43 w - - 12 40",
                            "r3k2r/8/8/8/8/8/8/R3K2R w qkQK - 0 1"}) {
        SCOPED_TRACE(fen);
        ASSERT_TRUE(chessPosition(fen));
        Session s = play(GetParam(), {"setboard " + std::string(fen), "go"});
        EXPECT_FALSE(s.replies[1].engineMove.empty());
    }
}

TEST_P(XboardMode, TheEngineSaysHowTheGameEnded) {
    struct Case {
        const char* commands;
        const char* result;  // in the reply to the last command
    };
    const Case cases[] = {
        // The user's move leaves the engine mated or stalemated: no search, the result.
        {"setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1, usermove a1a8", "1-0 {White mates}"},
        {"setboard k7/8/1K6/8/8/8/8/2Q5 w - - 0 1, usermove c1c7", "1/2-1/2 {Stalemate}"},
        // The engine mates, as either colour.
        {"sd 3, setboard k7/7p/1K6/8/8/8/8/3R4 w - - 0 1, go", "1-0 {White mates}"},
        {"sd 3, setboard K7/7P/1k6/8/8/8/8/3r4 b - - 0 1, go", "0-1 {Black mates}"},
        {"sd 3, setboard 4k3/8/3K4/8/8/8/8/7R b - - 0 1, usermove e8d8", "1-0 {White mates}"},
        // Its move makes the hundredth ply without a capture or a pawn move.
        {"setboard 8/8/8/4k3/8/8/8/R3K3 w - - 99 80, go", "1/2-1/2 {Draw by fifty move rule}"},
        // Its only move brings the position back for the third time (the
        // third time of the position before it came from the user's move).
        {"setboard 1r5k/8/8/2b5/8/8/8/K7 w - - 0 1, go, usermove h8h7, usermove h7h8, usermove h8h7, usermove h7h8",
         "1/2-1/2 {Draw by repetition}"},
        // It takes the last piece that could mate.
        {"setboard 8/8/8/3k4/8/8/1n6/K7 w - - 0 1, go", "1/2-1/2 {Insufficient material}"},
        {"setboard 8/8/8/3k4/8/8/1b3b2/K7 w - - 0 1, go", "1/2-1/2 {Insufficient material}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands);
        Session s = play(GetParam(), list(c.commands));
        ASSERT_GE(s.replies.size(), 2u);
        const std::string& last = s.replies.end()[-2].text;  // the last before quit
        EXPECT_NE(last.find(std::string(c.result) + "\n"), std::string::npos) << last;
    }
    // A draw that arose from the user's move is the user's to claim: the
    // engine plays on. Here the user's move is the hundredth quiet ply, and
    // the engine's answer (the classic search's, whose move at this depth is
    // known) takes the knight.
    Session s = play(GetParam(), list("option Classic search=1, setboard 4k3/8/8/8/8/8/5n2/R3K3 b - - 99 80, usermove e8d8"));
    EXPECT_EQ(s.replies[2].engineMove, "e1f2");
    EXPECT_EQ(s.replies[2].text.find("1/2-1/2"), std::string::npos) << s.replies[2].text;
}

TEST_P(XboardMode, NewRemovesTheDepthLimit) {
    Session s = play(GetParam(), list("st 0.3, go, new, st 0.3, go"));
    ASSERT_FALSE(s.replies[1].thinking.empty());
    ASSERT_FALSE(s.replies[4].thinking.empty());
    EXPECT_EQ(s.replies[1].thinking.back().depth, 2);  // the preamble's sd 2
    EXPECT_GT(s.replies[4].thinking.back().depth, 2);
}

TEST_P(XboardMode, RejectedDebugTurnsTheCommentLinesOff) {
    // After "rejected debug" nothing begins with "#" (diagrams, book and
    // search notes, the score line); moves, thinking and answers still come.
    const std::vector<std::string> commands = list(
        "xboard, protover 2, rejected debug, post, new, sd 2, st 0.5, usermove e2e4, undo, ping 4, "
        "setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1, go, result 1-0, quit");
    double seconds = 0;
    const EngineRun run = runTimed(GetParam(), joined(commands), seconds);
    const size_t features = run.output.find(FeatureLines);
    ASSERT_NE(features, std::string::npos) << run.output;
    std::istringstream lines(run.output.substr(features + FeatureLines.size()));
    int moves = 0, thinking = 0;
    for (std::string l; std::getline(lines, l);) {
        EXPECT_NE(l.rfind('#', 0), 0u) << l;
        moves += l.rfind("move ", 0) == 0;
        thinking += std::regex_match(l, ThinkingLine);
    }
    EXPECT_EQ(moves, 2);
    EXPECT_GT(thinking, 0);
    EXPECT_NE(run.output.find("pong 4\n"), std::string::npos);
    EXPECT_NE(run.output.find("move a1a8\n1-0 {White mates}\n"), std::string::npos) << run.output;
}

TEST_P(XboardMode, EditGameKeepsForceModeThroughSetboard) {
    // Edit Game and loading a position: force, setboard, then the moves, none
    // of them answered; go, and the engine moves for the side to move.
    const char* const sessions[] = {
        "new, sd 2, force, setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1, usermove e7e5, "
        "usermove g1f3, usermove b8c6, go, usermove f1b5",
        "force, setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1, setboard 4k3/8/8/8/8/8/3P4/4K3 b - - 0 1, usermove e8d8, "
        "usermove d2d4, go, force, usermove e1e2",
        // new leaves force mode; setboard outside force mode keeps it off.
        "force, new, sd 2, usermove e2e4, setboard 4k3/8/8/8/8/8/3P4/4K3 w - - 0 1, usermove d2d4",
    };
    for (const char* session : sessions) {
        SCOPED_TRACE(session);
        play(GetParam(), list(session));
    }
}

TEST_P(XboardMode, MalformedMovesAreRefused) {
    // A promotion letter on a move that promotes nothing is malformed, even
    // where the letter names the piece that moves: "Illegal move", and the
    // position unchanged (the next move, for the same side, shows it).
    for (const char* word : {"a1a7r", "d1d4q", "b1c3n", "h1g2b", "a1a8R", "e2e4q", "e1f2k"}) {
        SCOPED_TRACE(word);
        Session s = play(GetParam(), {"setboard 4k3/8/8/8/8/8/4P3/RN1QK1NB w - - 0 1", "force",
                                      std::string("usermove ") + word, "usermove e2e4"});
        EXPECT_EQ(s.replies[2].text, "Illegal move: " + std::string(word) + "\n");
    }
}

TEST_P(XboardMode, SetupsAreReadAsFrontEndsWriteThem) {
    enum Claim { NONE, ONLY_MOVE, ONLY_MATE };
    struct Case {
        const char* fen;
        const char* commands;
        // What the position is, checked here; the engine must play that move after go.
        Claim claim = NONE;
        const char* move = "";
    };
    const Case cases[] = {
        // "Kq": White king side and Black queen side, nothing else.
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1",
         "force, usermove e1c1, usermove e1g1, usermove e8g8, usermove e8c8, undo, undo, go"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b qK - 0 1", "force, usermove e8g8, usermove e8c8, usermove e1c1, usermove e1g1"},
        // Black mates by castling queen side, a right only the letter reading gives.
        {"r3k1n1/8/2PKP3/2P1P3/8/8/8/8 b Kq - 0 1", "go", ONLY_MATE, "e8c8"},
        // The same after moves of the rook and the king, taken back: the engine's own rights are restored.
        {"r3k1n1/8/2PKP3/2P1P3/8/8/8/8 b Kq - 0 1", "force, usermove a8b8, undo, usermove e8e7, undo, go", ONLY_MATE,
         "e8c8"},
        // The only legal move is an en passant capture, for either side.
        {"8/8/4p3/3pP3/8/1p6/2k5/K7 w - d6 0 1", "go", ONLY_MOVE, "e5d6"},
        {"k7/2K5/1P6/8/3Pp3/4P3/8/8 b - d3 0 1", "go", ONLY_MOVE, "e4d3"},
        // Rights without their king or rook, in any spelling; no rights at all.
        {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", "force, usermove e1g1, usermove e1c1, go, usermove e1e2"},
        {"4k3/r6r/8/8/8/8/R6R/4K3 w KQkq - 0 1", "go, usermove e8g8, usermove e8c8, usermove e8d8"},
        {"r6r/4k3/8/8/8/8/8/R3K2R b qkQK - 0 1", "go, usermove e1c1, usermove e1g1"},
        // A right named while its rook or king stands elsewhere does not come back when they arrive.
        {"4k3/8/8/8/8/8/8/4K1R1 w K - 0 1", "force, usermove g1h1, usermove e8d8, usermove e1g1, go"},
        {"r2k4/8/8/8/8/8/8/4K3 b q - 0 1", "force, usermove d8e8, usermove e1d1, usermove e8c8, go"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "force, usermove e1g1, usermove e1c1, go"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w ---- - 0 1", "force, usermove e1g1, usermove e1c1, go"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w -- - 0 1", "force, usermove e1g1, usermove e8c8, go"},
        // En-passant squares the last move cannot have passed: ignored.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d3 0 1", "force, usermove e5d6, go, usermove e8d8"},  // wrong rank
        {"4k3/8/8/3pP3/8/8/8/4K3 b - d6 0 1", "force, usermove e8e7, usermove e5d6"},      // wrong side to move
        {"4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1", "force, usermove e5d6, go, usermove e8d8"},   // no pawn passed
        {"4k3/3n4/8/3pP3/8/8/8/4K3 w - d6 0 1",
         "force, usermove e5d6, go, usermove e8d8"},                          // d7 occupied: nothing came from there
        {"4k3/8/3n4/3pP3/8/8/8/4K3 w - d6 0 1", "force, usermove e5d6, go"},  // d6 occupied
        {"4k3/8/8/3PP3/8/8/8/4K3 w - d6 0 1", "force, usermove e5d6, go"},    // own pawn in front
        {"4k3/8/8/3pP3/8/8/8/4K3 w -", "go, usermove e8d8"},
        // A consistent square whose capture would expose the king.
        {"8/8/8/K2pP2r/8/8/8/4k3 w - d6 0 1", "force, usermove e5d6, go"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        std::vector<std::string> commands = list(c.commands);
        commands.insert(commands.begin(), "setboard " + std::string(c.fen));
        Session s = play(GetParam(), commands);
        if (c.claim == NONE) continue;
        const RefBoard board = fromFen(c.fen);
        if (c.claim == ONLY_MOVE) {
            EXPECT_EQ(legalMoves(board), std::vector<std::string>{c.move});
        }
        const Reply& go = s.replies.end()[-2];  // the last command before quit
        if (c.claim == ONLY_MATE) {
            EXPECT_EQ(matesInOne(board), std::vector<std::string>{c.move});
            ASSERT_FALSE(go.thinking.empty());
            EXPECT_EQ(go.thinking.back().score, 100001);
        }
        EXPECT_EQ(go.engineMove, c.move);
    }
}

TEST_P(XboardMode, PingIsAnsweredInTurn) {
    Session s = play(GetParam(), list("ping 7, ping, new, ping 8"));
    EXPECT_EQ(s.replies[0].text, "pong 7\n");
    EXPECT_EQ(s.replies[1].text, "pong\n");
    // The ping race: a go whose search ends after the front end has sent new
    // and ping. The walk sees the move, then the new game's diagram, then the
    // pong, and the user's e2e4 taken in the initial position.
    s = play(GetParam(), list("sd 4, level 40 5 0, go, new, ping 9, sd 2, usermove e2e4"));
    EXPECT_FALSE(s.replies[2].engineMove.empty());
    EXPECT_EQ(s.replies[4].text, "pong 9\n");
    EXPECT_EQ(s.replies[6].text.compare(0, 15, "###ABCDEFGH###\n"), 0);
}

TEST_P(XboardMode, ClockEndsTheSearchInTime) {
    // One session, with the speed check so that the engine knows its speed
    // and uses its time. Each move is timed from its search header to its
    // move line, on the wall clock and by the engine's own reckoning (its
    // last thinking line's centiseconds).
    struct Case {
        const char* clock;  // after new
        const char* move;   // then this, again and again
        int times;
        double seconds;  // bound of each move
    };
    const Case cases[] = {
        {"st 1", "go", 2, 1.0},
        {"st 0.5", "go", 2, 0.5},
        {"level 0 1 0", "time 300, otim 300, go", 5, 1.0},              // sudden death, 3 s left: well under that
        {"level 40 0:30 0", "time 50, otim 50, go", 10, 0.35},          // 0.5 s left
        {"level 0 0 2", "time 100, otim 100, go", 3, 0.85},             // 1 s left and 2 s a move to come
        {"level 40 0:30 0, st 1", "time 6000, otim 6000, go", 1, 1.0},  // st after level
        {"level 0 0 0", "time 1000, otim 1000, go", 1, 1.0},            // 10 s left ...
        {"level 0 0 2", "time 1000, otim 1000, go", 1, 5.0},            // ... and 2 s a move to come
    };
    // The deadline is read every few thousand nodes.
    constexpr double TOLERANCE = 0.1;
    std::vector<std::string> commands = {"protover 2", "post"};
    std::vector<std::pair<size_t, const Case*>> moves;
    for (const Case& c : cases) {
        commands.push_back("new");
        for (const std::string& command : list(c.clock)) commands.push_back(command);
        for (int i = 0; i < c.times; i++)
            for (const std::string& command : list(c.move)) {
                if (command == "go") moves.push_back({commands.size(), &c});
                commands.push_back(command);
            }
    }
    Session s = play(GetParam(), commands, {"xboard"}, true);
    for (const auto& move : moves) {
        const Reply& r = s.replies[move.first];
        const Case& c = *move.second;
        SCOPED_TRACE(::testing::Message() << c.clock << ", " << c.move << " (command " << move.first << ")");
        EXPECT_FALSE(r.engineMove.empty());
        EXPECT_LT(s.moveSeconds(r), c.seconds + TOLERANCE);
        // The engine's own reckoning may pass the bound by what the nodes
        // between two looks at the clock take: on a loaded machine, in the
        // sanitizer builds, a hundredth of a second and more.
        if (!r.thinking.empty()) {
            EXPECT_LE(r.thinking.back().centiseconds, int(100 * (c.seconds + TOLERANCE)));
        }
    }
    // The increment is read: with the same time left, a move to come buys a longer search.
    const Reply& without = s.replies[moves.end()[-2].first];
    const Reply& with = s.replies[moves.end()[-1].first];
    ASSERT_FALSE(without.thinking.empty());
    ASSERT_FALSE(with.thinking.empty());
    EXPECT_GT(with.thinking.back().nodes, without.thinking.back().nodes);

    // Absurd values are ignored or computed without overflow: a legal move
    // each time, the depth limit ending searches the value would let run on.
    s = play(GetParam(),
             list("sd 3, st 0, go, new, sd 3, st -3, go, new, sd 3, st x, go, new, sd 3, st 1e30, go, new, sd 3, "
                  "level 0 0.5 0, go, new, sd 3, level -5 -1 -1, go, new, sd 3, level 40 99999999 0, go, new, sd 3, "
                  "level 0 0 0, go, new, sd 3, level 40 5 0, time -100, go, new, sd 3, time 99999999999, go, "
                  "new, sd 3, level 0 0:0.5 0.25, otim -5, time 40, go, new, sd 3, level 1 x:y z, go"),
             {"xboard"});
    EXPECT_LT(s.seconds, 60);
}

TEST_P(XboardMode, MateScoresInTheProtocolsForm) {
    struct Case {
        const char* fen;
        int depth;
        int score;
    };
    const Case cases[] = {
        {"k7/7p/1K6/8/8/8/8/3R4 w - - 0 1", 3, 100001},   // Rd8 mates
        {"k7/7p/8/1K6/8/8/8/3R4 w - - 0 1", 5, 100002},   // Kb6, and Rd8 mates
        {"k7/7p/1K6/8/8/8/8/3R4 b - - 0 1", 4, -100001},  // whatever Black plays, Rd8 mates
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        const RefBoard board = fromFen(c.fen);
        const std::vector<std::string> legal = legalMoves(board);
        if (c.score == 100001) {
            EXPECT_FALSE(matesInOne(board).empty());
        }
        if (c.score == 100002) {
            EXPECT_TRUE(matesInOne(board).empty());
            EXPECT_FALSE(matesInTwo(board).empty());
        }
        if (c.score == -100001) {
            EXPECT_FALSE(legal.empty());
            for (const std::string& m : legal) EXPECT_FALSE(matesInOne(applyMove(board, m)).empty()) << m;
        }
        Session s = play(GetParam(), {"sd " + std::to_string(c.depth), "setboard " + std::string(c.fen), "go"});
        ASSERT_FALSE(s.replies[2].thinking.empty());
        EXPECT_EQ(s.replies[2].thinking.back().score, c.score);
    }
}

// Console replies: the output after start-up, cut at each prompt.
std::vector<std::string> consoleReplies(const std::string& output) {
    std::vector<std::string> replies;
    const std::string rest = afterStartup(output);
    for (size_t at = 0, next; (next = rest.find("> ", at)) != std::string::npos; at = next + 2)
        replies.push_back(rest.substr(at, next - at));
    return replies;
}

TEST_P(XboardMode, ConsoleModeKeepsItsOwnRules) {
    // One session, both modes. Commands 0 to 8, quit the 9th.
    const std::vector<std::string> commands = list(
        "new, force, usermove e2e4, undo, remove, setboard 4k3/8/8/8/8/8/3P4/4K3 w - - 0 1, usermove d2d4, ping 3, "
        "level 40 5 0, sd 3, setboard k7/7p/1K6/8/8/8/8/3R4 w - - 0 1, go, quit");
    double seconds = 0;
    EngineRun console = runTimed(GetParam(), joined(commands), seconds, {});
    const std::vector<std::string> r = consoleReplies(console.output);
    // The first prompt stands before "new", the reply to command i before prompt i + 1.
    ASSERT_EQ(r.size(), commands.size()) << console.output;
    EXPECT_EQ(r[4], "");  // undo
    EXPECT_EQ(r[5], "");  // remove
    // setboard leaves force mode, so d2d4 is answered; ping is unknown.
    EXPECT_NE(r[7].find("\nmove "), std::string::npos) << r[7];
    EXPECT_EQ(r[8], "");
    // A mate is shown in the engine's own score.
    std::istringstream lines(r[12]);
    std::string lastScore;
    std::smatch m;
    for (std::string l; std::getline(lines, l);)
        if (std::regex_match(l, m, ThinkingLine)) lastScore = m[2];
    EXPECT_EQ(lastScore, "29999") << r[12];

    // In the mode: undo takes e2e4 back, remove finds nothing, setboard keeps
    // force mode, ping answers, and the mate is in the protocol's form.
    Session s = play(GetParam(), std::vector<std::string>(commands.begin(), commands.end() - 1));
    EXPECT_EQ(s.replies[3].text, diagram(fromFen(InitialFen)));
    EXPECT_EQ(s.replies[4].text, "");
    EXPECT_EQ(s.replies[6].text, diagram(applyMove(fromFen("4k3/8/8/8/8/8/3P4/4K3 w - - 0 1"), "d2d4")));
    EXPECT_EQ(s.replies[7].text, "pong 3\n");
    ASSERT_FALSE(s.replies[11].thinking.empty());
    EXPECT_EQ(s.replies[11].thinking.back().score, 100001);
}

const auto BuildName = [](const testing::TestParamInfo<const char*>& param) {
    return std::string(param.index == 0 ? "tarnok64" : "tarnok32");
};
INSTANTIATE_TEST_SUITE_P(BothBuilds, XboardMode, ::testing::Values(TARNOK64_PATH, TARNOK32_PATH), BuildName);

}  // namespace
