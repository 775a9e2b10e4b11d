// Self-play soak: many fast games against a real engine binary, driven through
// its standard input and output the way a front end drives it. The program
// keeps its own copy of every game with the engine's board code and checks
// each line the engine prints against it: every announced move must be one of
// the legal moves, every diagram must show the copy's position, every answer
// must come within three times the move budget plus a second, and the process
// must stay alive and leave cleanly at the end.
//
//   selfplay <engine-binary> <games> [seed]
//
// The same seed plays the same games. On a failure the game's commands are
// printed; fed to the engine's standard input they replay the game.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/game.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "board/position.h"
#include "engine/game.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const int STARTUP_SECONDS = 30;  // the start-up speed check alone takes a second
const int MAX_FAILURES = 5;      // after that many failing games the run stops
const long TABLE_SETUP_MS = 2000;  // more for "new" and "setboard", which rebuild the table

// ---------------------------------------------------------------------------
// The game copy, kept with the engine's own board code.

struct Position {
    Board board;
    PieceMap pieces;
    int side;
    Move last;
};

struct MoveList {
    Move moves[MAX_MOVES];
    int count;
};

MoveList legalMoves(Position& p) {
    MoveList list;
    list.count = generateMoves(p.board, p.pieces, list.moves, p.side, p.last);
    return list;
}

bool hasMoves(Position& p) { return legalMoves(p).count > 0; }

void play(Position& p, Move m) {
    makeMove(p.board, p.pieces, m, p.side, 1, p.last);
    p.last = m;
    p.side ^= 1;
}

std::string textOf(Move m) {
    char text[6];
    moveText(m, text);
    return text;
}

// The generated move with this text, or 0: the engine's own moves always come
// from this list, so an announced move that is not here is illegal.
Move generatedMove(Position& p, const std::string& text) {
    MoveList list = legalMoves(p);
    for (int i = 0; i < list.count; i++)
        if (textOf(list.moves[i]) == text) return list.moves[i] & MOVE_BODY_MASK;
    return 0;
}

// The engine's own set-up (which prints nothing) read into a position of ours.
Position positionFromFen(const std::string& fen) {
    gamePly = 0;
    lastMove = 0;
    setupPosition(("setboard " + fen).c_str());
    Position p;
    memcpy(p.board, gameBoard, sizeof p.board);
    memcpy(p.pieces, gamePieces, sizeof p.pieces);
    p.side = sideToMove;
    p.last = 0;
    return p;
}

bool ownPiece(const Position& p, int colour, int square, int piece) {
    return p.pieces[square] == uint64_t(piece) && (p.board[colour] & SetMask[square]);
}

// The engine reads the castling field by position: "KQkq" with '-' for an
// absent right. A right is only written while its king and rook stand at home.
std::string castlingField(const Position& p) {
    const struct { int right, colour, king, rook; char letter; } Rights[4] = {
        {CASTLE_WK, WHITE, 4, 7, 'K'}, {CASTLE_WQ, WHITE, 4, 0, 'Q'},
        {CASTLE_BK, BLACK, 60, 63, 'k'}, {CASTLE_BQ, BLACK, 60, 56, 'q'}};
    std::string field;
    for (const auto& r : Rights) {
        bool held = (p.board[BOARD_RIGHTS] & uint64_t(r.right)) && ownPiece(p, r.colour, r.king, KING) &&
                    ownPiece(p, r.colour, r.rook, ROOK);
        field += held ? r.letter : '-';
    }
    return field;
}

char pieceLetter(const Position& p, int square) {
    const char* letters = (p.board[WHITE] & SetMask[square]) ? "  PNBRQK" : "  pnbrqk";
    if (!((p.board[WHITE] | p.board[BLACK]) & SetMask[square])) return '-';
    return letters[p.pieces[square]];
}

std::string fenOf(const Position& p, int fullMove) {
    std::string fen;
    for (int rank = 7; rank >= 0; rank--) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            const char c = pieceLetter(p, 8 * rank + file);
            if (c == '-') {
                empty++;
                continue;
            }
            if (empty) fen += char('0' + empty);
            empty = 0;
            fen += c;
        }
        if (empty) fen += char('0' + empty);
        if (rank) fen += '/';
    }
    fen += p.side == WHITE ? " w " : " b ";
    return fen + castlingField(p) + " - 0 " + std::to_string(fullMove);
}

// The nine diagram lines the engine must print for the position.
std::vector<std::string> diagramOf(const Position& p) {
    std::vector<std::string> lines{"###ABCDEFGH###"};
    for (int rank = 7; rank >= 0; rank--) {
        std::string line = "#" + std::to_string(rank + 1) + " ";
        for (int file = 0; file < 8; file++) line += pieceLetter(p, 8 * rank + file);
        lines.push_back(line);
    }
    return lines;
}

// ---------------------------------------------------------------------------
// Seeded randomness, the same on every platform.

struct Random {
    uint64_t state;
};

uint64_t nextRandom(Random& r) {
    uint64_t z = (r.state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int below(Random& r, int n) { return int(nextRandom(r) % uint64_t(n)); }

// Castling the laws of chess allow: the engine's own generator is stricter
// (its rook's square must be safe too), and a front end may send these.
void addLawfulCastling(Position& p, std::vector<Move>& moves) {
    const int king = p.side == WHITE ? 4 : 60, enemy = p.side ^ 1;
    if (!ownPiece(p, p.side, king, KING) || inCheck(p.board, p.side)) return;
    const uint64_t rights = p.board[BOARD_RIGHTS];
    const struct { int right, step, rook; } Wings[2] = {
        {p.side == WHITE ? CASTLE_WK : CASTLE_BK, 1, king + 3}, {p.side == WHITE ? CASTLE_WQ : CASTLE_BQ, -1, king - 4}};
    for (const auto& w : Wings) {
        if (!(rights & uint64_t(w.right)) || !ownPiece(p, p.side, w.rook, ROOK)) continue;
        bool clear = true;
        for (int s = king + w.step; s != w.rook; s += w.step) clear = clear && p.pieces[s] == EMPTY;
        if (!clear || squareAttacked(p.board, enemy, king + w.step) || squareAttacked(p.board, enemy, king + 2 * w.step))
            continue;
        const int to = king + 2 * w.step;
        const Move m = packMove(uint64_t(king), uint64_t(to), uint64_t(to), KING, KING, EMPTY, rights);
        bool listed = false;
        for (Move other : moves) listed = listed || sameMove(other, m);
        if (!listed) moves.push_back(m);
    }
}

// A random move for our side: any generated move, now and then a queen
// promotion turned into an under-promotion, and lawful castling. Half the time
// one of the generator's first few (its best-ordered, captures before quiet
// moves) so that our side holds out and games reach their endings.
Move randomUserMove(Position& p, Random& rng) {
    MoveList list = legalMoves(p);
    std::vector<Move> moves;
    for (int i = 0; i < list.count; i++) moves.push_back(list.moves[i] & MOVE_BODY_MASK);
    addLawfulCastling(p, moves);
    const int choices = below(rng, 2) ? std::min(3, list.count) : int(moves.size());
    Move m = moves[size_t(below(rng, choices))];
    if (movePiece(m) == PAWN && moveNewPiece(m) == QUEEN && below(rng, 3) == 0)
        m = promotingTo(m, KNIGHT + below(rng, 3));
    return m;
}

// A position reached by random legal moves from the initial one, with moves left.
Position randomPosition(Random& rng, int& fullMove) {
    for (;;) {
        Position p = positionFromFen(START_FEN);
        const int plies = 2 + below(rng, 80);
        int played = 0;
        while (played < plies && hasMoves(p)) {
            MoveList list = legalMoves(p);
            play(p, list.moves[below(rng, list.count)] & MOVE_BODY_MASK);
            played++;
        }
        if (!hasMoves(p)) continue;
        fullMove = 1 + played / 2;
        // The engine is told no en-passant square, so the copy must not know one either.
        p.last = 0;
        return p;
    }
}

// ---------------------------------------------------------------------------
// The engine process.

struct Engine {
    pid_t pid = -1;
    int input = -1;   // our end of its standard input
    int output = -1;  // our end of its standard output and error
    std::string pending;
    std::string directory;
    std::deque<std::string> recent;  // its last lines, for a failure report
    bool mayReportMate = false;      // after "result" it may print "computer mates"
};

// Started without a book (not even one installed on the machine), in a fresh
// empty directory.
bool startEngine(Engine& e, const std::string& binary) {
    char pattern[] = "/tmp/tarnok-soak-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    e.directory = pattern;
    int toEngine[2], fromEngine[2];
    if (pipe2(toEngine, O_CLOEXEC) != 0) return false;
    if (pipe2(fromEngine, O_CLOEXEC) != 0) return false;
    e.pid = fork();
    if (e.pid < 0) return false;
    if (e.pid == 0) {
        if (chdir(e.directory.c_str()) != 0) _exit(126);
        dup2(toEngine[0], 0);
        dup2(fromEngine[1], 1);
        dup2(fromEngine[1], 2);
        execl(binary.c_str(), binary.c_str(), "--no-book", (char*)nullptr);
        _exit(127);
    }
    close(toEngine[0]);
    close(fromEngine[1]);
    e.input = toEngine[1];
    e.output = fromEngine[0];
    fcntl(e.input, F_SETFL, O_NONBLOCK);
    fcntl(e.output, F_SETFL, O_NONBLOCK);
    e.pending.clear();
    e.recent.clear();
    e.mayReportMate = false;
    return true;
}

std::string exitDescription(int status) {
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("was killed by signal ") + strsignal(WTERMSIG(status));
    return "was stopped";
}

// Waits up to two seconds for the process to end, then kills it.
std::string reapEngine(Engine& e) {
    if (e.pid <= 0) return "is not running";
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 200 && (done = waitpid(e.pid, &status, WNOHANG)) == 0; i++) usleep(10000);
    std::string description = done == e.pid ? exitDescription(status) : "is still running after its output closed";
    if (done != e.pid) {
        kill(e.pid, SIGKILL);
        waitpid(e.pid, &status, 0);
    }
    e.pid = -1;
    return description;
}

void closeEngine(Engine& e) {
    if (e.pid > 0) {
        kill(e.pid, SIGKILL);
        waitpid(e.pid, nullptr, 0);
        e.pid = -1;
    }
    if (e.input >= 0) close(e.input);
    if (e.output >= 0) close(e.output);
    e.input = e.output = -1;
    if (!e.directory.empty()) rmdir(e.directory.c_str());
    e.directory.clear();
}

enum ReadResult { GOT_LINE, TIMED_OUT, CLOSED };

ReadResult readLine(Engine& e, Clock::time_point deadline, std::string& line) {
    for (;;) {
        const size_t end = e.pending.find('\n');
        if (end != std::string::npos) {
            line = e.pending.substr(0, end);
            e.pending.erase(0, end + 1);
            e.recent.push_back(line);
            if (e.recent.size() > 40) e.recent.pop_front();
            return GOT_LINE;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return TIMED_OUT;
        pollfd p = {e.output, POLLIN, 0};
        if (poll(&p, 1, int(left)) <= 0) continue;
        char buffer[65536];
        const ssize_t n = read(e.output, buffer, sizeof buffer);
        if (n == 0) return CLOSED;
        if (n > 0) e.pending.append(buffer, size_t(n));
    }
}

// ---------------------------------------------------------------------------
// One game: the commands sent, the copy, and the engine's flags mirrored.

struct Totals {
    long games = 0, plies = 0, engineMoves = 0, failures = 0;
    long slowestMs = 0, slowestBoundMs = 0;
};

struct Game {
    Engine* engine;
    Totals* totals;
    std::vector<std::string> transcript;
    std::string failure;
    Position pos;
    int searchDepth = 96;
    int movesPerPeriod = 0, movesInPeriod = 0;
    long budgetSeconds = 0;
    bool timed = false;  // searches ended by the clock's node budget, not by depth
    int engineReplied = 0, forceMode = 0;
    long allowedMs = 0;  // the time the awaited output was given, for the report
};

bool fail(Game& g, const std::string& message) {
    if (g.failure.empty()) g.failure = message;
    return false;
}

long boundMs(const Game& g) { return 3000 * g.budgetSeconds + 1000; }

// extraMs: time beyond the answer bound for commands that rebuild the
// transposition table, which takes a noticeable part of a second for a large
// table in a sanitizer build.
Clock::time_point deadlineOf(Game& g, long extraMs = 0) {
    g.allowedMs = boundMs(g) + extraMs;
    return Clock::now() + std::chrono::milliseconds(g.allowedMs);
}

bool send(Game& g, const std::string& command) {
    g.transcript.push_back(command);
    const std::string bytes = command + "\n";
    size_t written = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (written < bytes.size()) {
        const ssize_t n = write(g.engine->input, bytes.data() + written, bytes.size() - written);
        if (n > 0) {
            written += size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN) return fail(g, "cannot write \"" + command + "\": the engine " + reapEngine(*g.engine));
        if (Clock::now() > deadline) return fail(g, "the engine reads no input (\"" + command + "\" not taken)");
        pollfd p = {g.engine->input, POLLOUT, 0};
        poll(&p, 1, 100);
    }
    return true;
}

// The next line, diagnostic notes ("# ...") aside: a diagnostic line is always
// well-formed wherever it comes.
bool nextLine(Game& g, Clock::time_point deadline, const std::string& waitingFor, std::string& line) {
    for (;;) {
        const ReadResult r = readLine(*g.engine, deadline, line);
        if (r == TIMED_OUT)
            return fail(g, "no complete line within " + std::to_string(g.allowedMs) + " ms while waiting for " +
                               waitingFor + (g.engine->pending.empty() ? "" : " (partial line \"" + g.engine->pending + "\")"));
        if (r == CLOSED)
            return fail(g, "the engine closed its output while waiting for " + waitingFor + ": it " + reapEngine(*g.engine) +
                               (g.engine->pending.empty() ? "" : " (partial line \"" + g.engine->pending + "\")"));
        if (line.compare(0, 2, "# ") != 0) return true;
    }
}

bool expectLine(Game& g, Clock::time_point deadline, const std::string& expected, const std::string& context) {
    std::string line;
    if (!nextLine(g, deadline, "\"" + expected + "\" " + context, line)) return false;
    if (line != expected) return fail(g, "expected \"" + expected + "\" " + context + ", got \"" + line + "\"");
    return true;
}

bool compareDiagram(Game& g, const std::vector<std::string>& got, const Position& p, const std::string& context) {
    const std::vector<std::string> expected = diagramOf(p);
    if (got == expected) return true;
    std::string message = "wrong diagram " + context + "; expected / got:";
    for (size_t i = 0; i < expected.size(); i++) message += "\n    " + expected[i] + "   " + got[i];
    return fail(g, message);
}

// The eight rank lines after a diagram's first line, which is already read and must be the header.
bool readDiagram(Game& g, Clock::time_point deadline, const std::string& first, const std::string& context,
                 std::vector<std::string>& got) {
    if (first != "###ABCDEFGH###") return fail(g, "expected the diagram " + context + ", got \"" + first + "\"");
    got = {first};
    std::string line;
    while (got.size() < 9) {
        if (!nextLine(g, deadline, "the diagram " + context, line)) return false;
        got.push_back(line);
    }
    return true;
}

// Reads a diagram and compares it with the copy.
bool expectDiagram(Game& g, Clock::time_point deadline, const Position& p, const std::string& context) {
    std::string line;
    if (!nextLine(g, deadline, "the diagram " + context, line)) return false;
    // "computer mates" after "result" comes as an empty line and the words.
    if (g.engine->mayReportMate && line.empty()) {
        if (!expectLine(g, deadline, "computer mates", "after an empty line following \"result\"")) return false;
        if (!nextLine(g, deadline, "the diagram " + context, line)) return false;
    }
    g.engine->mayReportMate = false;
    std::vector<std::string> got;
    return readDiagram(g, deadline, line, context, got) && compareDiagram(g, got, p, context);
}

bool parseInteger(const std::string& text, long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == 0 && std::to_string(value) == text;
}

// One thinking line, "depth score centiseconds nodes move", exactly as printed.
bool parseThinking(const std::string& line, long& depth, long& score, long& centiseconds, long& nodes, std::string& move) {
    std::vector<std::string> words;
    size_t start = 0;
    for (size_t space; (space = line.find(' ', start)) != std::string::npos; start = space + 1)
        words.push_back(line.substr(start, space - start));
    words.push_back(line.substr(start));
    if (words.size() != 5) return false;
    move = words[4];
    return parseInteger(words[0], depth) && parseInteger(words[1], score) && parseInteger(words[2], centiseconds) &&
           parseInteger(words[3], nodes);
}

// The search's output up to its first line that is not its own, left in after:
// "#NPS: f", the header, then thinking lines whose moves are legal at the root.
bool readSearch(Game& g, Clock::time_point deadline, std::string& after) {
    std::string line;
    if (!nextLine(g, deadline, "the search's \"#NPS\" line", line)) return false;
    const char* speed = line.c_str() + 6;
    char* end = nullptr;
    if (line.compare(0, 6, "#NPS: ") == 0) strtod(speed, &end);
    if (!end || end == speed || *end != 0)
        return fail(g, "expected the search's \"#NPS: <speed>\" line, got \"" + line + "\"");
    if (!expectLine(g, deadline, "depth score time nodes move", "after the \"#NPS\" line")) return false;
    long lastDepth = 0, lines = 0;
    for (;;) {
        if (!nextLine(g, deadline, "the search's thinking lines or its move", line)) return false;
        long depth, score, centiseconds, nodes;
        std::string move;
        if (!parseThinking(line, depth, score, centiseconds, nodes, move)) break;
        if (depth < lastDepth || depth < 1 || depth > g.searchDepth || depth > 127)
            return fail(g, "thinking line \"" + line + "\" has depth out of order or beyond sd " + std::to_string(g.searchDepth));
        if (score < -32000 || score > 32000 || centiseconds < 0 || nodes < 0)
            return fail(g, "thinking line \"" + line + "\" has a value out of range");
        if (!generatedMove(g.pos, move)) return fail(g, "thinking line \"" + line + "\" names an illegal move");
        lastDepth = depth;
        lines++;
    }
    // A zero budget is a zero node budget: the engine plays the move it starts from.
    if (g.budgetSeconds == 0 && lines > 0) return fail(g, "thinking lines were printed with a move budget of 0");
    after = line;
    return true;
}

// A "move X" line; X must be legal in the copy, where it is then made.
bool takeEngineMove(Game& g, const std::string& line, Clock::time_point started) {
    if (line.compare(0, 5, "move ") != 0) return fail(g, "expected the engine's \"move\" line, got \"" + line + "\"");
    const Move m = generatedMove(g.pos, line.substr(5));
    if (!m) return fail(g, "the engine announced an illegal move: \"" + line + "\"");
    play(g.pos, m);
    g.totals->plies++;
    g.totals->engineMoves++;
    const long tookMs = long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
    if (tookMs > g.totals->slowestMs) {
        g.totals->slowestMs = tookMs;
        g.totals->slowestBoundMs = boundMs(g);
    }
    return true;
}

// "go": the engine moves for the side to move unless it has answered a user
// move in this game already or has no move.
bool sendGo(Game& g) {
    const auto started = Clock::now();
    const auto deadline = deadlineOf(g);
    if (!send(g, "go")) return false;
    g.forceMode = 0;
    if (g.engineReplied || !hasMoves(g.pos)) return true;
    std::string line;
    return readSearch(g, deadline, line) && takeEngineMove(g, line, started);
}

// A user move: its diagram, then, outside force mode, the engine's answer
// with its own diagram, its move and the score line.
bool sendUserMove(Game& g, Move m) {
    const auto started = Clock::now();
    const auto deadline = deadlineOf(g);
    const std::string text = textOf(m);
    if (!send(g, "usermove " + text)) return false;
    play(g.pos, m);
    g.totals->plies++;
    if (!expectDiagram(g, deadline, g.pos, "after usermove " + text)) return false;
    if (g.forceMode) return true;
    g.engineReplied = 1;
    if (!hasMoves(g.pos)) return true;  // the engine has no move and says nothing

    std::string line;
    std::vector<std::string> answerDiagram;
    if (!readSearch(g, deadline, line) || !readDiagram(g, deadline, line, "after the engine's answer", answerDiagram))
        return false;
    if (!nextLine(g, deadline, "the engine's move", line) || !takeEngineMove(g, line, started)) return false;
    if (!compareDiagram(g, answerDiagram, g.pos, "before \"" + line + "\"")) return false;
    if (!expectLine(g, deadline, "", "after the engine's move")) return false;
    if (!nextLine(g, deadline, "the score line", line)) return false;
    long score;
    if (line.compare(0, 13, "eval score = ") != 0 || !parseInteger(line.substr(13), score))
        return fail(g, "expected \"eval score = <n>\", got \"" + line + "\"");
    return true;
}

// The clock arithmetic of the engine, to know what budget it answers under.
bool sendLevel(Game& g, int moves, int minutes, int seconds) {
    std::string base = std::to_string(minutes);
    if (seconds) base += ":" + std::string(seconds < 10 ? "0" : "") + std::to_string(seconds);
    g.movesPerPeriod = moves == 0 ? 40 : moves;
    g.budgetSeconds = (60 * minutes + seconds) / g.movesPerPeriod;
    return send(g, "level " + std::to_string(moves) + " " + base + " " + std::to_string(moves == 0 ? 2 : 0));
}

bool sendTimes(Game& g, Random& rng) {
    const int engineCs = 100 + below(rng, 60000), opponentCs = 100 + below(rng, 60000);
    if (g.movesPerPeriod == 0) g.movesPerPeriod = 40;
    g.movesInPeriod = g.movesInPeriod >= g.movesPerPeriod - 1 ? 0 : g.movesInPeriod + 1;
    const long seconds = (long(engineCs) - 500) / (g.movesPerPeriod - g.movesInPeriod) / 100;
    g.budgetSeconds = seconds <= 0 ? 1 : seconds;
    if (below(rng, 2)) return send(g, "time " + std::to_string(engineCs)) && send(g, "otim " + std::to_string(opponentCs));
    return send(g, "otim " + std::to_string(opponentCs)) && send(g, "time " + std::to_string(engineCs));
}

bool sendDepth(Game& g, int depth) {
    g.searchDepth = depth;
    return send(g, "sd " + std::to_string(depth));
}

// What a front end says at the start of a game that changes nothing here.
bool chatter(Game& g, Random& rng) {
    const char* const Lines[] = {"random", "post", "hard", "easy", "computer", "cores 1", "white", "black",
                                 "accepted setboard", "accepted usermove"};
    for (int n = below(rng, 4); n > 0; n--)
        if (!send(g, Lines[below(rng, 10)])) return false;
    return true;
}

bool newGame(Game& g, Random& rng) {
    const int Sizes[] = {1, 2, 4, 8, 16, 32, 64};
    if (!chatter(g, rng) || !send(g, "memory " + std::to_string(Sizes[below(rng, 7)]))) return false;
    if (!send(g, "new")) return false;
    g.pos = positionFromFen(START_FEN);
    g.engineReplied = g.forceMode = 0;
    g.movesInPeriod = 0;
    return expectDiagram(g, deadlineOf(g, TABLE_SETUP_MS), g.pos, "after \"new\"");
}

bool sendResult(Game& g) {
    std::string result = "1/2-1/2";
    if (!hasMoves(g.pos) && inCheck(g.pos.board, g.pos.side)) result = g.pos.side == WHITE ? "0-1" : "1-0";
    g.engine->mayReportMate = true;
    return send(g, "result " + result + " {soak}");
}

// An ordinary game: from the initial or a random position, the engine either
// answering at once (a zero budget) or searching to a small depth under the
// clock, with now and then a stretch in force mode and "go".
bool ordinaryGame(Game& g, Random& rng) {
    if (!newGame(g, rng)) return false;
    const bool searching = below(rng, 2) == 0;
    if (g.timed) {
        // A search that only the one-second node budget ends: the answer must
        // still come within the bound, and the run no longer repeats exactly.
        if (!sendDepth(g, 96) || !sendLevel(g, 40, 0, 40)) return false;
        for (int ply = 0; ply < 12 && hasMoves(g.pos); ply++)
            if (!sendUserMove(g, randomUserMove(g.pos, rng))) return false;
        return sendResult(g);
    }
    if (!sendDepth(g, searching ? 1 + below(rng, 4) : below(rng, 2) ? 96 : 1 + below(rng, 20))) return false;
    const int SearchingLevels[][3] = {{40, 1, 0}, {0, 2, 0}, {30, 0, 45}, {40, 5, 0}, {20, 0, 20}};
    const int InstantLevels[][3] = {{40, 0, 30}, {0, 0, 30}, {60, 0, 45}, {40, 0, 0}};
    const int* level = searching ? SearchingLevels[below(rng, 5)] : InstantLevels[below(rng, 4)];
    if (!sendLevel(g, level[0], level[1], level[2])) return false;

    if (below(rng, 2)) {
        int fullMove = 1;
        const Position start = randomPosition(rng, fullMove);
        const std::string fen = fenOf(start, fullMove);
        if (!send(g, "setboard " + fen)) return false;
        g.pos = positionFromFen(fen);
        g.movesInPeriod = 0;
        if (!expectDiagram(g, deadlineOf(g, TABLE_SETUP_MS), g.pos, "after \"setboard\"")) return false;
    }

    const int cap = 40 + below(rng, 260);
    const long firstPly = g.totals->plies;
    if (below(rng, 2)) {  // the engine takes the side to move
        if (searching && !sendTimes(g, rng)) return false;
        if (!sendGo(g)) return false;
    }
    while (g.totals->plies - firstPly < cap && hasMoves(g.pos)) {
        if (below(rng, 40) == 0) {
            // Force mode: both sides' moves from us, then "go", which moves the
            // engine only while it has not answered a user move in this game.
            if (!send(g, "force")) return false;
            g.forceMode = 1;
            for (int n = 1 + below(rng, 4); n > 0 && hasMoves(g.pos); n--)
                if (!sendUserMove(g, randomUserMove(g.pos, rng))) return false;
            if (searching && !g.engineReplied && !sendTimes(g, rng)) return false;
            if (!sendGo(g)) return false;
            if (!hasMoves(g.pos)) break;
        }
        if (searching && !sendTimes(g, rng)) return false;
        if (!sendUserMove(g, randomUserMove(g.pos, rng))) return false;
    }
    return sendResult(g);
}

// A game past the capacity of the engine's game history: knights shuffled in
// force mode until the history has slid at least once, or to just below its
// limit so that the engine's own moves cross it; then the engine plays on.
bool longGame(Game& g, Random& rng, bool pastCapacity) {
    if (!newGame(g, rng) || !sendDepth(g, 2 + below(rng, 2)) || !sendLevel(g, 40, 1, 0)) return false;
    if (!send(g, "force")) return false;
    g.forceMode = 1;
    const char* const Shuffles[2][2][2] = {{{"g1f3", "f3g1"}, {"b1c3", "c3b1"}}, {{"g8f6", "f6g8"}, {"b8c6", "c6b8"}}};
    const int whiteKnight = below(rng, 2), blackKnight = below(rng, 2);
    const int plies = pastCapacity ? HISTORY_CAPACITY + 1 + below(rng, 4096) : GAME_PLY_LIMIT - 2 - below(rng, 16);
    for (int ply = 0; ply < plies; ply++) {
        const int side = ply & 1, trip = (ply >> 1) & 1;
        const Move m = generatedMove(g.pos, Shuffles[side][side ? blackKnight : whiteKnight][trip]);
        if (!m) return fail(g, "the shuffle found no knight move at ply " + std::to_string(ply));
        if (!sendUserMove(g, m)) return false;
    }
    if (!sendTimes(g, rng) || !sendGo(g)) return false;
    for (int n = 30 + below(rng, 30); n > 0 && hasMoves(g.pos); n--)
        if (!sendTimes(g, rng) || !sendUserMove(g, randomUserMove(g.pos, rng))) return false;
    return sendResult(g);
}

bool handshake(Game& g) {
    if (!send(g, "xboard") || !send(g, "protover 2")) return false;
    g.allowedMs = 1000 * STARTUP_SECONDS;
    const auto deadline = Clock::now() + std::chrono::milliseconds(g.allowedMs);
    std::string line;
    bool seenDoneZero = false, seenUsermove = false, seenSetboard = false, seenTime = false;
    // Before "xboard" is read the engine prompts, so "> " starts the first reply.
    while (nextLine(g, deadline, "the feature list", line)) {
        if (line == "> feature done=0") seenDoneZero = true;
        if (!seenDoneZero) continue;
        if (line.compare(0, 8, "feature ") != 0 && line != "> feature done=0")
            return fail(g, "unexpected line in the feature list: \"" + line + "\"");
        seenUsermove = seenUsermove || line == "feature usermove=1";
        seenSetboard = seenSetboard || line == "feature setboard=1";
        seenTime = seenTime || line == "feature time=1";
        if (line == "feature done=1") {
            if (seenUsermove && seenSetboard && seenTime) return true;
            return fail(g, "the feature list lacks usermove=1, setboard=1 or time=1");
        }
    }
    return false;
}

// "quit", or now and then the end of input, must end the process with status 0.
bool shutDown(Game& g, bool byEndOfInput) {
    if (byEndOfInput) {
        close(g.engine->input);
        g.engine->input = -1;
    } else if (!send(g, "quit")) {
        return false;
    }
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    std::string line;
    for (;;) {
        const ReadResult r = readLine(*g.engine, deadline, line);
        if (r == TIMED_OUT) return fail(g, "the engine did not end after " + std::string(byEndOfInput ? "end of input" : "\"quit\""));
        if (r == CLOSED) break;
        if (g.engine->mayReportMate && (line.empty() || line == "computer mates")) continue;
        return fail(g, "unexpected line at the end: \"" + line + "\"");
    }
    const std::string how = reapEngine(*g.engine);
    if (how != "exited with status 0") return fail(g, "at the end the engine " + how);
    return true;
}

void reportFailure(Game& g, long gameNumber, uint64_t seed) {
    // Whatever the engine still says belongs to the report.
    std::string line;
    const auto until = Clock::now() + std::chrono::milliseconds(300);
    while (g.engine->output >= 0 && readLine(*g.engine, until, line) == GOT_LINE) {}
    printf("FAILURE in game %ld (seed %llu): %s\n", gameNumber, (unsigned long long)seed, g.failure.c_str());
    printf("--- the engine's last lines ---\n");
    for (const std::string& l : g.engine->recent) printf("%s\n", l.c_str());
    printf("--- commands of the game, to replay on the engine's standard input ---\n");
    printf("xboard\nprotover 2\n");
    for (const std::string& c : g.transcript) printf("%s\n", c.c_str());
    printf("--- end of the commands ---\n");
    fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || atol(argv[2]) <= 0) {
        fprintf(stderr, "usage: %s <engine-binary> <games> [seed] [timed-every]\n", argv[0]);
        return 2;
    }
    char resolved[PATH_MAX];
    if (!realpath(argv[1], resolved)) {
        fprintf(stderr, "%s: no such engine binary\n", argv[1]);
        return 2;
    }
    const std::string binary = resolved;
    const long games = atol(argv[2]);
    const uint64_t seed = argc > 3 ? strtoull(argv[3], nullptr, 10) : 1;
    // Every so many games, one whose searches the time budget ends (0: none).
    const long timedEvery = argc > 4 ? atol(argv[4]) : 0;
    signal(SIGPIPE, SIG_IGN);
    initSliderTables();
    initLeaperTables();

    Totals totals;
    Engine engine;
    bool running = false;
    for (long n = 0; n < games && totals.failures < MAX_FAILURES; n++) {
        Game g;
        g.engine = &engine;
        g.totals = &totals;
        g.timed = timedEvery > 0 && n % timedEvery == timedEvery - 1 && n % 10 != 4;
        Random rng{seed * 0x2545F4914F6CDD1Dull + uint64_t(n)};
        bool ok = true;
        if (!running) {
            running = startEngine(engine, binary);
            ok = running ? handshake(g) : fail(g, "cannot start " + binary);
            g.transcript.clear();  // the handshake heads every printed transcript
        }
        // Every tenth game, offset so that a short run has them, outgrows the history.
        if (ok) ok = n % 10 == 4 ? longGame(g, rng, (n / 10) % 2 == 0) : ordinaryGame(g, rng);
        totals.games++;
        if (!ok) {
            totals.failures++;
            reportFailure(g, n, seed);
            closeEngine(engine);
            running = false;
        }
    }
    if (running) {
        Game g;
        g.engine = &engine;
        g.totals = &totals;
        if (!shutDown(g, seed % 2 == 1)) {
            totals.failures++;
            printf("FAILURE at the end of the run: %s\n", g.failure.c_str());
        }
        closeEngine(engine);
    }
    printf("slowest answer %ld ms (allowed %ld ms)\n", totals.slowestMs, totals.slowestBoundMs);
    printf("%ld games, %ld plies, %ld engine moves checked, %ld failures\n", totals.games, totals.plies,
           totals.engineMoves, totals.failures);
    return totals.failures == 0 ? 0 : 1;
}
