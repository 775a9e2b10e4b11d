// A UCI match: two engine programs play each other on a real clock, the way
// a tournament manager runs them, and an arbiter judges every game.
//
//   uci_match [-n GAMES] [-j PARALLEL] [-c CONTROL] [-m MOVES] [-a MS] [-o DIR]
//             [--hash MB] [--openings FILE] [--chess960 [--seed N]]
//             --engine CMD [--option NAME=VALUE]... [--quiet-start] [--check-mates]
//             --engine CMD [--option NAME=VALUE]... [--quiet-start] [--check-mates]
//
// CONTROL is BASE+INC in seconds (10+0.1) or MOVES/BASE[+INC] (40/30: 40
// moves in 30 s, again for every 40 moves, sent as movestogo). Games
// alternate colours and go through the openings (built-in lines from the
// initial position, or those of FILE, one a line: a FEN or "startpos", and
// "moves ..." after it if any), each opening with both colours. With -o the
// games go to DIR/games.pgn (and one a line, result, start and moves, to
// DIR/games.txt), and every line each engine read and printed, with its
// time, to DIR/game-N.log.
//
// With --chess960 the games are Chess960: each engine must offer the option
// UCI_Chess960 (not offering it is its fault) and is given it set to true;
// the openings are start positions chosen by their number (0 to 959) at
// random from the seed (--seed, else the clock; printed with each game), or
// the FENs of FILE (castling fields in Shredder or X-FEN letters), each with
// both colours; castling is written as the king taking its own rook (e1h1)
// and judged by the rules of Chess960; the PGN names the variant.
//
// The exchange is the protocol's own: uci ... uciok (lines an engine prints
// before it answers are passed over unless --quiet-start forbids them), the
// options with setoption (Hash from --hash wherever offered), isready ...
// readyok; before each game ucinewgame and isready; for each move "position
// startpos moves ..." (or "position fen ...") and "go wtime btime [winc binc]
// [movestogo]", then info lines and bestmove; quit at the end.
//
// What the arbiter counts as an engine's fault: it cannot be started or does
// not finish the hand-shake; an illegal or malformed bestmove; no bestmove
// before its time left plus the allowance (-a, 50 ms by default, for the pipe
// and the scheduler) has passed on the driver's own clock; a crash; a line the
// protocol does not know, or an info line that is malformed or names an
// illegal move; a ponder move that is illegal; not ending within 5 s of quit,
// or ending with a status other than 0. With --check-mates an engine's mate
// scores are held to: a mate in N announced when it moves must follow within
// N moves. Noted, not counted as faults (the protocol allows them): a mate
// score whose line is longer than the mate, or as long and not ending in mate.
//
// A game ends by mate, stalemate, the fifty-move rule, threefold repetition, a
// position in which no one can mate, a fault that loses it, or as a draw after
// -m moves from the opening (150 by default). The last line is the summary;
// the exit status is 0 only when every game finished with no fault of either
// engine.

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "referee.h"
#include "uci_lines.h"
#include "uci_process.h"

namespace {

const double HANDSHAKE_SECONDS = 10;  // the console engine's start-up speed check comes first
const double READY_SECONDS = 10;
const double STOP_SECONDS = 5;  // for a bestmove after stop, once the time is up
const double QUIT_SECONDS = 5;

// Balanced, well-known lines from the initial position, each played with
// both colours, so that the games differ.
const char* const BUILT_IN_OPENINGS[] = {
    "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6",          // Spanish
    "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6",  // Sicilian
    "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6",          // Queen's Gambit Declined
    "e2e4 e7e6 d2d4 d7d5 b1c3 g8f6",          // French
    "d2d4 g8f6 c2c4 g7g6 b1c3 f8g7 e2e4 d7d6",  // King's Indian
    "e2e4 c7c6 d2d4 d7d5 e4e5 c8f5",          // Caro-Kann
    "c2c4 e7e5 b1c3 g8f6 g2g3 d7d5",          // English
    "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5",          // Italian
    "d2d4 d7d5 c2c4 c7c6 g1f3 g8f6",          // Slav
    "e2e4 d7d5 e4d5 d8d5 b1c3 d5a5",          // Scandinavian
};

struct EngineSetup {
    std::string command, label;
    std::vector<std::pair<std::string, std::string>> options;
    bool quietStart = false, checkMates = false;
};

struct Control {
    std::string text = "10+0.1";
    double base = 10000, increment = 100;  // milliseconds
    int moves = 0;                         // moves a period; 0 for sudden death
};

struct Opening {
    std::string fen;  // "" for the initial position
    std::vector<std::string> moves;
    int number = -1;  // the Chess960 start position's number, where it is one
};

struct Settings {
    int games = 2, jobs = 1, maxMoves = 150, hash = 16;
    double allowance = 50;
    bool chess960 = false;
    unsigned long seed = 0;
    std::string directory;
    Control control;
    std::vector<Opening> openings;
    EngineSetup engines[2];
};

struct GameRecord {
    int white = 0;  // the engine that plays White
    size_t opening = 0, openingPlies = 0;
    std::string names[2];
    std::string result = "*", reason = "not played", termination = "abandoned";
    RefereeGame game;
    std::vector<std::string> comments;  // one for each move after the opening
    std::vector<std::string> faults[2];
    std::vector<std::string> notes[2];  // not faults: what the protocol allows, but is odd
    bool timeLoss[2] = {false, false};
    double leastLeft[2] = {1e18, 1e18};  // milliseconds, after a move and before its increment
};

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string words(const std::vector<std::string>& list, size_t from = 0) {
    std::string text;
    for (size_t i = from; i < list.size(); i++) text += (text.empty() ? "" : " ") + list[i];
    return text;
}

bool blank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

std::string formatMs(double ms) {
    char text[32];
    snprintf(text, sizeof text, "%.3f s", ms / 1000);
    return text;
}

// ---------------------------------------------------------------------------
// One table: the two engines of a worker, playing its games one by one.

class Table {
  public:
    Table(const Settings& settings) : settings_(settings) {
        for (int e = 0; e < 2; e++)
            engines_[e].reset(new UciProcess(settings.engines[e].command, settings.engines[e].label));
    }
    void play(GameRecord& g, FILE* log);
    // Quits both engines; faults of that go to the record given.
    void close(GameRecord* last);
    static std::mutex setupMutex;
    static std::vector<std::string> setupErrors;  // the run's own mistakes (an option no engine offers)

  private:
    void fault(int e, const std::string& text) {
        engines_[e]->note("fault: " + text);
        if (game_) game_->faults[e].push_back(text);
    }
    // What the protocol allows but a careful engine would not do.
    void notice(int e, const std::string& text) {
        engines_[e]->note("note: " + text);
        if (game_) game_->notes[e].push_back(text);
    }
    bool handshake(int e);
    bool waitReady(int e);
    void drainIdle(int e);
    void end(const std::string& result, const std::string& reason, const std::string& termination) {
        game_->result = result, game_->reason = reason, game_->termination = termination;
    }
    void loseBy(int e, const std::string& reason, const std::string& termination) {
        const bool whiteLost = (e == game_->white);
        end(whiteLost ? "0-1" : "1-0", reason, termination);
    }
    void lostOnTime(int e, int side);

    const Settings& settings_;
    std::unique_ptr<UciProcess> engines_[2];
    std::map<std::string, EngineOption> options_[2];  // by name in lower case
    std::string names_[2];
    bool shaken_[2] = {false, false};
    GameRecord* game_ = nullptr;
};

std::mutex Table::setupMutex;
std::vector<std::string> Table::setupErrors;

bool Table::handshake(int e) {
    UciProcess& p = *engines_[e];
    const EngineSetup& setup = settings_.engines[e];
    shaken_[e] = false;
    options_[e].clear();
    if (!p.start()) return fault(e, "cannot be started"), false;
    p.send("uci");
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(HANDSHAKE_SECONDS));
    bool answering = false;
    std::string passedOver;  // the last line printed before the answer began
    for (UciProcess::Line line;;) {
        const UciProcess::Read r = p.next(deadline, line);
        if (r == UciProcess::TIMEOUT) return fault(e, "no uciok within 10 s of uci"), false;
        if (r == UciProcess::ENDED) return fault(e, "ended before uciok (" + p.endDescription() + ")"), false;
        std::istringstream in(line.text);
        std::vector<std::string> w;
        for (std::string word; in >> word;) w.push_back(word);
        if (w.empty()) continue;  // a blank line says nothing
        if (w.size() == 1 && w[0] == "uciok") break;
        if (w.size() >= 3 && w[0] == "id" && (w[1] == "name" || w[1] == "author")) {
            if (w[1] == "name") names_[e] = words(w, 2);
            answering = true;
        } else if (!w.empty() && w[0] == "option") {
            EngineOption option;
            const std::string error = readOption(line.text, option);
            if (!error.empty()) fault(e, error + ": " + line.text);
            options_[e][lower(option.name)] = option;
            answering = true;
        } else if (!w.empty() && (w[0] == "copyprotection" || w[0] == "registration")) {
            answering = true;
        } else if (!answering && setup.quietStart) {
            fault(e, "printed before it answered uci: " + line.text);
        } else if (!answering) {
            passedOver = line.text;
        } else {
            fault(e, "a line the protocol does not know in the hand-shake: " + line.text);
        }
    }
    if (names_[e].empty()) {
        fault(e, "no 'id name' before uciok" +
                     (passedOver.empty() ? "" : " (the last line passed over: '" + passedOver + "')"));
        names_[e] = setup.label;
    }
    if (settings_.chess960) {
        const auto found = options_[e].find("uci_chess960");
        if (found == options_[e].end() || found->second.type != "check")
            return fault(e, "offers no check option UCI_Chess960, which a Chess960 game needs"), false;
        p.send("setoption name " + found->second.name + " value true");
    }
    std::vector<std::pair<std::string, std::string>> wanted = setup.options;
    const bool hashGiven = std::any_of(wanted.begin(), wanted.end(), [](const auto& o) { return lower(o.first) == "hash"; });
    if (!hashGiven && options_[e].count("hash")) wanted.insert(wanted.begin(), {"Hash", std::to_string(settings_.hash)});
    for (const auto& [name, value] : wanted) {
        const auto found = options_[e].find(lower(name));
        long number = 0;
        std::string wrong;
        if (found == options_[e].end())
            wrong = "offers no option " + name;
        else if (found->second.type == "spin" &&
                 (!readNumber(value, found->second.min, found->second.max, number)))
            wrong = "takes no " + value + " for " + name;
        else if (found->second.type == "check" && value != "true" && value != "false")
            wrong = "takes only true or false for " + name;
        if (!wrong.empty()) {
            std::lock_guard<std::mutex> lock(setupMutex);
            setupErrors.push_back(setup.label + " " + wrong);
            return false;
        }
        p.send("setoption name " + found->second.name + (found->second.type == "button" ? "" : " value " + value));
    }
    if (!waitReady(e)) return false;
    return shaken_[e] = true;
}

// isready ... readyok, with nothing but info strings in between.
bool Table::waitReady(int e) {
    UciProcess& p = *engines_[e];
    if (!p.send("isready")) return fault(e, "has gone (" + p.endDescription() + ")"), false;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(READY_SECONDS));
    for (UciProcess::Line line;;) {
        const UciProcess::Read r = p.next(deadline, line);
        if (r == UciProcess::TIMEOUT) return fault(e, "no readyok within 10 s of isready"), false;
        if (r == UciProcess::ENDED) return fault(e, "ended before readyok (" + p.endDescription() + ")"), false;
        if (line.text == "readyok") return true;
        if (!blank(line.text) && line.text.rfind("info string", 0) != 0) fault(e, "printed while not searching: " + line.text);
    }
}

// What an engine printed while the other one thought: info strings alone.
void Table::drainIdle(int e) {
    UciProcess::Line line;
    while (engines_[e]->running() && engines_[e]->next(Clock::now(), line) == UciProcess::LINE)
        if (!blank(line.text) && line.text.rfind("info string", 0) != 0) fault(e, "printed while not searching: " + line.text);
}

void Table::lostOnTime(int e, int side) {
    game_->timeLoss[e] = true;
    if (canMate(game_->game.board, side ^ 1))
        loseBy(e, std::string(side ? "Black" : "White") + " lost on time", "time forfeit");
    else
        end("1/2-1/2", std::string(side ? "Black" : "White") + " lost on time, but the opponent cannot mate",
            "time forfeit");
}

void Table::play(GameRecord& g, FILE* log) {
    game_ = &g;
    const Clock::time_point origin = Clock::now();
    for (int e = 0; e < 2; e++) engines_[e]->setLog(log, origin);
    for (int e = 0; e < 2; e++)
        if ((!shaken_[e] || !engines_[e]->running()) && !handshake(e)) {
            engines_[e]->kill();
            shaken_[e] = false;
            if (game_->faults[e].empty()) return;  // the run's own mistake: not played
            loseBy(e, engines_[e]->label() + " could not be started", "abandoned");
            return;
        }
    for (int e = 0; e < 2; e++) {
        g.names[e] = names_[e];
        engines_[e]->send("ucinewgame");
        if (!waitReady(e)) {
            engines_[e]->kill();
            shaken_[e] = false;
            return loseBy(e, engines_[e]->label() + " did not get ready", "abandoned");
        }
    }
    const Opening& opening = settings_.openings[g.opening];
    g.game.start(opening.fen, settings_.chess960);
    for (const std::string& m : opening.moves) g.game.play(m);
    g.openingPlies = g.game.moves.size();
    const Control& control = settings_.control;
    double left[2] = {control.base, control.base};  // by colour
    int made[2] = {0, 0};
    struct Promise {
        bool active = false;
        size_t byPlies = 0;
        long moves = 0;
        int moveNumber = 0;
    } promise[2];

    for (;;) {
        RefereeGame& game = g.game;
        const int side = game.board.side;
        const char* colour = side ? "Black" : "White";
        const RefereeGame::Ending ending = game.ending();
        if (ending == RefereeGame::CHECKMATE)
            end(side ? "1-0" : "0-1", std::string(side ? "White" : "Black") + " mates", "normal");
        if (ending == RefereeGame::STALEMATE) end("1/2-1/2", "Stalemate", "normal");
        if (ending == RefereeGame::NO_MATERIAL) end("1/2-1/2", "Neither side can mate", "normal");
        if (ending == RefereeGame::FIFTY_MOVES) end("1/2-1/2", "Fifty-move rule", "normal");
        if (ending == RefereeGame::REPETITION) end("1/2-1/2", "Threefold repetition", "normal");
        for (int e = 0; e < 2; e++) {
            if (!promise[e].active) continue;
            const bool mated = ending == RefereeGame::CHECKMATE && (side ^ 1) == (e == g.white ? 0 : 1);
            if (mated && game.moves.size() <= promise[e].byPlies) promise[e].active = false;
            if (promise[e].active && (ending != RefereeGame::PLAYING || game.moves.size() >= promise[e].byPlies)) {
                fault(e, "announced mate in " + std::to_string(promise[e].moves) + " at move " +
                             std::to_string(promise[e].moveNumber) + ", but no mate followed within those moves");
                promise[e].active = false;
            }
        }
        if (ending != RefereeGame::PLAYING) break;
        if (game.moves.size() - g.openingPlies >= size_t(2 * settings_.maxMoves)) {
            end("1/2-1/2", "Adjudicated a draw after " + std::to_string(settings_.maxMoves) + " moves", "adjudication");
            break;
        }
        const int e = side == 0 ? g.white : 1 - g.white;
        UciProcess& p = *engines_[e];
        std::string position = opening.fen.empty() ? "position startpos" : "position fen " + opening.fen;
        if (!game.moves.empty()) position += " moves " + words(game.moves);
        std::string go = "go wtime " + std::to_string(long(std::max(0.0, left[0]))) + " btime " +
                         std::to_string(long(std::max(0.0, left[1])));
        if (control.increment > 0)
            go += " winc " + std::to_string(long(control.increment)) + " binc " + std::to_string(long(control.increment));
        if (control.moves > 0) go += " movestogo " + std::to_string(control.moves - made[side] % control.moves);
        p.send(position);
        const bool sent = p.send(go);
        const Clock::time_point started = Clock::now();
        const Clock::time_point deadline =
            started + std::chrono::duration_cast<Clock::duration>(
                          std::chrono::duration<double, std::milli>(std::max(0.0, left[side]) + settings_.allowance));
        // The clock stops when the bestmove line arrives; the lines are judged
        // only afterwards, so that judging costs the engine no time.
        std::vector<UciProcess::Line> during;
        UciProcess::Line best;
        UciProcess::Read r = UciProcess::ENDED;
        while (sent && (r = p.next(deadline, best)) == UciProcess::LINE && best.text.rfind("bestmove", 0) != 0)
            during.push_back(best);
        InfoLine last;  // the last one with a score
        for (const UciProcess::Line& line : during) {
            if (blank(line.text)) continue;
            if (line.text.rfind("info", 0) != 0 || (line.text.size() > 4 && line.text[4] != ' ')) {
                fault(e, "a line the protocol does not know, during a search: " + line.text);
                continue;
            }
            InfoLine info;
            const std::string error = readInfo(line.text, game.board, info);
            if (!error.empty()) {
                fault(e, "malformed info line (" + error + "): " + line.text);
                continue;
            }
            if (!info.hasScore) continue;
            last = info;
            if (!settings_.engines[e].checkMates || !info.mate || info.lowerbound || info.upperbound) continue;
            const size_t plies = size_t(info.score > 0 ? 2 * info.score - 1 : -2 * info.score);
            RefBoard after;
            checkLine(game.board, info.pv, &after);
            if (info.pv.size() > plies ||
                (info.pv.size() == plies && !(legalMoves(after).empty() && inCheck(after))))
                notice(e, "a mate score that its line does not bear out: " + line.text);
        }
        if (r == UciProcess::ENDED) {
            fault(e, "crashed in a search (" + p.endDescription() + ")");
            p.kill();
            shaken_[e] = false;
            loseBy(e, std::string(colour) + "'s engine crashed", "abandoned");
            break;
        }
        if (r == UciProcess::TIMEOUT) {
            fault(e, "lost on time: no bestmove within " + formatMs(std::max(0.0, left[side])) + " + " +
                         formatMs(settings_.allowance) + " allowance");
            g.leastLeft[e] = std::min(g.leastLeft[e], left[side] - std::chrono::duration<double, std::milli>(
                                                                       Clock::now() - started).count());
            lostOnTime(e, side);
            p.send("stop");
            const Clock::time_point bound = Clock::now() + std::chrono::seconds(int(STOP_SECONDS));
            while ((r = p.next(bound, best)) == UciProcess::LINE && best.text.rfind("bestmove", 0) != 0) continue;
            if (r != UciProcess::LINE) {
                fault(e, "no bestmove within 5 s of stop either");
                p.kill();
                shaken_[e] = false;
            }
            break;
        }
        const double used = std::chrono::duration<double, std::milli>(best.arrived - started).count();
        left[side] -= used;
        g.leastLeft[e] = std::min(g.leastLeft[e], left[side]);
        std::string move, ponder;
        const std::string error = readBestMove(best.text, move, ponder);
        if (!error.empty() || !game.isLegal(move)) {
            fault(e, (error.empty() ? "an illegal move" : error) + ": " + best.text);
            loseBy(e, std::string(colour) + " made an illegal move", "rules infraction");
            break;
        }
        if (!ponder.empty() && !contains(legalMoves(applyMove(game.board, move)), ponder))
            fault(e, "a ponder move that is not legal after its move: " + best.text);
        // A lower bound of a mate score is a mate at least that fast.
        if (settings_.engines[e].checkMates && last.hasScore && last.mate && last.score > 0 && !last.upperbound) {
            const size_t by = game.moves.size() + size_t(2 * last.score - 1);
            if (!promise[e].active || by < promise[e].byPlies)
                promise[e] = {true, by, last.score, game.fullmove()};
        }
        char comment[64];
        if (last.hasScore && last.mate)
            snprintf(comment, sizeof comment, "%sM%ld/%ld %.3fs", last.score > 0 ? "+" : "-", std::labs(last.score),
                     last.depth, used / 1000);
        else if (last.hasScore)
            snprintf(comment, sizeof comment, "%+.2f/%ld %.3fs", double(last.score) / 100, last.depth, used / 1000);
        else
            snprintf(comment, sizeof comment, "%.3fs", used / 1000);
        g.comments.push_back(comment);
        game.play(move);
        made[side]++;
        left[side] += control.increment;
        if (control.moves > 0 && made[side] % control.moves == 0) left[side] += control.base;
        drainIdle(1 - e);
    }
    for (int e = 0; e < 2; e++) drainIdle(e);
}

void Table::close(GameRecord* last) {
    game_ = last;
    for (int e = 0; e < 2; e++) {
        if (!engines_[e]->running()) continue;
        const std::string outcome = engines_[e]->quit(QUIT_SECONDS);
        if (!outcome.empty()) fault(e, outcome);
    }
}

// ---------------------------------------------------------------------------
// The PGN of a game.

std::string pgnOf(const GameRecord& g, int round, const Settings& s) {
    char date[16];
    const time_t now = time(nullptr);
    strftime(date, sizeof date, "%Y.%m.%d", localtime(&now));
    const int black = 1 - g.white;
    std::string text = "[Event \"UCI match\"]\n[Site \"?\"]\n[Date \"" + std::string(date) + "\"]\n[Round \"" +
                       std::to_string(round) + "\"]\n[White \"" + g.names[g.white] + "\"]\n[Black \"" +
                       g.names[black] + "\"]\n[Result \"" + g.result + "\"]\n";
    if (s.chess960) text += "[Variant \"chess 960\"]\n";
    if (!g.game.startFen.empty() || s.chess960)
        text += "[SetUp \"1\"]\n[FEN \"" + (g.game.startFen.empty() ? INITIAL_FEN : g.game.startFen) + "\"]\n";
    text += "[TimeControl \"" + s.control.text + "\"]\n[Termination \"" + g.termination + "\"]\n[PlyCount \"" +
            std::to_string(g.game.moves.size()) + "\"]\n\n";
    std::string body, lineText;
    auto add = [&](const std::string& word) {
        if (!lineText.empty() && lineText.size() + 1 + word.size() > 79) body += lineText + "\n", lineText.clear();
        lineText += (lineText.empty() ? "" : " ") + word;
    };
    int side = g.game.startSide(), number = g.game.startFullmove;
    for (size_t i = 0; i < g.game.sans.size(); i++) {
        if (side == 0) add(std::to_string(number) + ".");
        if (side == 1 && i == 0) add(std::to_string(number) + "...");
        add(g.game.sans[i]);
        if (i == g.openingPlies && i > 0) add("{end of the opening}");
        if (i >= g.openingPlies && i - g.openingPlies < g.comments.size()) add("{" + g.comments[i - g.openingPlies] + "}");
        if (side == 1) number++;
        side ^= 1;
    }
    std::string reason = g.reason;
    for (int e = 0; e < 2; e++)
        for (const std::string& f : g.faults[e]) reason += "; fault of " + g.names[e] + ": " + f;
    for (char& c : reason)
        if (c == '{' || c == '}') c = '(';
    add("{" + reason + "}");
    add(g.result);
    return text + body + lineText + "\n\n";
}

// ---------------------------------------------------------------------------
// The command line.

[[noreturn]] void usage(const std::string& problem) {
    if (!problem.empty()) fprintf(stderr, "uci_match: %s\n", problem.c_str());
    fprintf(stderr,
            "usage: uci_match [-n GAMES] [-j PARALLEL] [-c BASE+INC | MOVES/BASE[+INC]] [-m MOVES] [-a MS]\n"
            "                 [-o DIR] [--hash MB] [--openings FILE] [--chess960 [--seed N]]\n"
            "                 --engine CMD [--option NAME=VALUE]... [--quiet-start] [--check-mates]\n"
            "                 --engine CMD [--option NAME=VALUE]... [--quiet-start] [--check-mates]\n");
    exit(2);
}

bool readControl(const std::string& text, Control& c) {
    c.text = text;
    std::string rest = text;
    c.moves = 0;
    c.increment = 0;
    const size_t slash = rest.find('/');
    char* end = nullptr;
    if (slash != std::string::npos) {
        c.moves = int(strtol(rest.c_str(), &end, 10));
        if (end != rest.c_str() + slash || c.moves <= 0) return false;
        rest = rest.substr(slash + 1);
    }
    const size_t plus = rest.find('+');
    c.base = strtod(rest.c_str(), &end) * 1000;
    if (end != rest.c_str() + (plus == std::string::npos ? rest.size() : plus) || !(c.base > 0)) return false;
    if (plus != std::string::npos) {
        c.increment = strtod(rest.c_str() + plus + 1, &end) * 1000;
        if (*end || !(c.increment >= 0)) return false;
    }
    return true;
}

int readCount(const std::string& text, const char* what) {
    char* end = nullptr;
    const long n = strtol(text.c_str(), &end, 10);
    if (*end || n < 1 || n > 100000) usage(std::string("bad ") + what + ": " + text);
    return int(n);
}

Settings readArguments(int argc, char** argv) {
    Settings s;
    int engines = 0;
    std::string openingsFile;
    bool seedGiven = false;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(a + " needs a value");
            return argv[++i];
        };
        if (a == "-n") s.games = readCount(value(), "number of games");
        else if (a == "-j") s.jobs = readCount(value(), "number of games at once");
        else if (a == "-m") s.maxMoves = readCount(value(), "number of moves");
        else if (a == "--hash") s.hash = readCount(value(), "hash size");
        else if (a == "-a") s.allowance = readCount(value(), "allowance");
        else if (a == "-o") s.directory = value();
        else if (a == "--openings") openingsFile = value();
        else if (a == "--chess960") s.chess960 = true;
        else if (a == "-c") {
            const std::string c = value();
            if (!readControl(c, s.control)) usage("bad time control: " + c);
        } else if (a == "--seed") {
            const std::string text = value();
            char* end = nullptr;
            s.seed = strtoul(text.c_str(), &end, 10);
            if (text.empty() || *end) usage("bad seed: " + text);
            seedGiven = true;
        } else if (a == "--engine") {
            if (engines == 2) usage("more than two engines");
            EngineSetup& setup = s.engines[engines++];
            setup.command = value();
            std::string program = setup.command.substr(0, setup.command.find(' '));
            setup.label = program.substr(program.rfind('/') + 1);
        } else if (a == "--option" || a == "--quiet-start" || a == "--check-mates") {
            if (engines == 0) usage(a + " before any --engine");
            EngineSetup& setup = s.engines[engines - 1];
            if (a == "--quiet-start") setup.quietStart = true;
            else if (a == "--check-mates") setup.checkMates = true;
            else {
                const std::string o = value();
                const size_t eq = o.find('=');
                if (eq == std::string::npos || eq == 0) usage("an option is NAME=VALUE: " + o);
                setup.options.push_back({o.substr(0, eq), o.substr(eq + 1)});
            }
        } else if (a == "-h" || a == "--help") {
            usage("");
        } else {
            usage("unknown argument " + a);
        }
    }
    if (engines != 2) usage("two engines are needed");
    if (s.engines[0].label == s.engines[1].label) s.engines[0].label += "#1", s.engines[1].label += "#2";
    if (seedGiven && (!s.chess960 || !openingsFile.empty())) usage("--seed chooses Chess960 start positions only");
    if (openingsFile.empty() && s.chess960) {
        if (!seedGiven) s.seed = static_cast<unsigned long>(time(nullptr));
        std::mt19937 random(static_cast<std::mt19937::result_type>(s.seed));
        for (int i = 0; i < (s.games + 1) / 2; i++) {
            Opening o;
            o.number = int(random() % 960);
            o.fen = chess960Fen(o.number);
            s.openings.push_back(o);
        }
    } else if (openingsFile.empty()) {
        for (const char* line : BUILT_IN_OPENINGS) {
            Opening o;
            std::istringstream in(line);
            for (std::string m; in >> m;) o.moves.push_back(m);
            s.openings.push_back(o);
        }
    } else {
        std::ifstream in(openingsFile);
        if (!in) usage("cannot read " + openingsFile);
        for (std::string line; std::getline(in, line);) {
            if (blank(line) || line[0] == '#') continue;
            const size_t at = line.find(" moves ");
            Opening o;
            o.fen = line.substr(0, at);
            if (o.fen == "startpos") o.fen.clear();
            std::istringstream moves(at == std::string::npos ? "" : line.substr(at + 7));
            for (std::string m; moves >> m;) o.moves.push_back(m);
            s.openings.push_back(o);
        }
        if (s.openings.empty()) usage(openingsFile + " holds no opening");
    }
    for (const Opening& o : s.openings) {
        RefereeGame game;
        const std::string error = game.start(o.fen, s.chess960);
        if (!error.empty()) usage("not a chess position (" + error + "): " + o.fen);
        for (const std::string& m : o.moves) {
            if (!game.isLegal(m)) usage("an opening with an illegal move: " + m);
            game.play(m);
        }
        if (game.ending() != RefereeGame::PLAYING) usage("an opening whose game is over: " + o.fen);
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    const Settings settings = readArguments(argc, argv);
    if (!settings.directory.empty()) {
        mkdir(settings.directory.c_str(), 0755);
        struct stat info;
        if (stat(settings.directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            usage("cannot make the directory " + settings.directory);
    }
    std::vector<GameRecord> games(size_t(settings.games));
    for (size_t i = 0; i < games.size(); i++) {
        games[i].white = int(i % 2);
        games[i].opening = (i / 2) % settings.openings.size();
        for (int e = 0; e < 2; e++) games[i].names[e] = settings.engines[e].label;
    }
    if (settings.chess960 && settings.openings[0].number >= 0)
        printf("uci_match: Chess960 start positions chosen with seed %lu\n", settings.seed);
    std::atomic<size_t> nextGame{0};
    std::mutex printing;
    auto work = [&]() {
        Table table(settings);
        GameRecord* last = nullptr;
        FILE* log = nullptr;  // the engines write to it until the next game's, the quit into the last
        for (size_t i; (i = nextGame++) < games.size();) {
            GameRecord& g = games[i];
            FILE* previous = log;
            log = settings.directory.empty()
                      ? nullptr
                      : fopen((settings.directory + "/game-" + std::to_string(i + 1) + ".log").c_str(), "w");
            table.play(g, log);
            if (previous) fclose(previous);
            last = &g;
            if (g.result == "*") break;  // an engine that cannot play, or the run's own mistake
            std::lock_guard<std::mutex> lock(printing);
            const int number = settings.openings[g.opening].number;
            printf("game %zu: %s - %s %s {%s}, %zu moves%s\n", i + 1, settings.engines[g.white].label.c_str(),
                   settings.engines[1 - g.white].label.c_str(), g.result.c_str(), g.reason.c_str(),
                   (g.game.moves.size() + 1) / 2,
                   number < 0 ? "" : (", Chess960 start position " + std::to_string(number)).c_str());
            for (int e = 0; e < 2; e++) {
                for (const std::string& f : g.faults[e])
                    printf("  fault of %s: %s\n", settings.engines[e].label.c_str(), f.c_str());
                // The first note of a game, and how many more (the log has them all).
                if (!g.notes[e].empty())
                    printf("  note on %s: %s%s\n", settings.engines[e].label.c_str(), g.notes[e][0].c_str(),
                           g.notes[e].size() > 1 ? (" (and " + std::to_string(g.notes[e].size() - 1) + " more)").c_str()
                                                 : "");
            }
            fflush(stdout);
        }
        table.close(last);
        if (log) fclose(log);
        if (last) {
            std::lock_guard<std::mutex> lock(printing);
            for (int e = 0; e < 2; e++)
                for (size_t k = 0; k < last->faults[e].size(); k++)
                    if (last->faults[e][k].find("quit") != std::string::npos)
                        printf("  fault of %s at the end: %s\n", settings.engines[e].label.c_str(),
                               last->faults[e][k].c_str());
        }
    };
    std::vector<std::thread> workers;
    for (int j = 0; j < std::min(settings.jobs, settings.games); j++) workers.emplace_back(work);
    for (std::thread& t : workers) t.join();

    for (const std::string& error : Table::setupErrors) printf("uci_match: %s\n", error.c_str());
    // Engine 1's score, the faults and time losses of each, the least time left.
    double points = 0;
    int wins = 0, losses = 0, draws = 0, unfinished = 0, faults[2] = {0, 0}, notes[2] = {0, 0}, timeLosses[2] = {0, 0};
    double leastLeft[2] = {1e18, 1e18};
    std::string pgn;
    for (size_t i = 0; i < games.size(); i++) {
        const GameRecord& g = games[i];
        for (int e = 0; e < 2; e++) {
            faults[e] += int(g.faults[e].size());
            notes[e] += int(g.notes[e].size());
            timeLosses[e] += g.timeLoss[e];
            leastLeft[e] = std::min(leastLeft[e], g.leastLeft[e]);
        }
        if (g.result == "*") {
            unfinished++;
            continue;
        }
        pgn += pgnOf(g, int(i + 1), settings);
        const bool firstWhite = g.white == 0;
        if (g.result == "1/2-1/2") draws++, points += 0.5;
        else if ((g.result == "1-0") == firstWhite) wins++, points += 1;
        else losses++;
    }
    if (!settings.directory.empty()) {
        std::ofstream out(settings.directory + "/games.pgn");
        out << pgn;
        // The same games one a line, for tools that read moves rather than
        // PGN (the evaluation's tuner): the result, the start, the moves.
        std::ofstream lines(settings.directory + "/games.txt");
        for (const GameRecord& g : games) {
            if (g.result == "*") continue;
            lines << g.result << " " << (g.game.startFen.empty() ? "startpos" : "fen " + g.game.startFen);
            if (!g.game.moves.empty()) lines << " moves " << words(g.game.moves);
            lines << "\n";
        }
    }
    auto least = [&](int e) { return leastLeft[e] > 1e17 ? std::string("-") : formatMs(leastLeft[e]); };
    // Engine 1's Elo difference from its score p, -400 log10(1/p - 1), with a
    // 95% interval from the games' own spread (each game 1, 1/2 or 0: the
    // standard error of p is their spread over the root of their number).
    std::string eloText;
    if (const int n = wins + draws + losses; n >= 10) {
        const double p = (wins + 0.5 * draws) / n;
        const double sd = std::sqrt((wins * (1 - p) * (1 - p) + draws * (0.5 - p) * (0.5 - p) + losses * p * p) / n) /
                          std::sqrt(double(n));
        auto elo = [](double q) {
            if (q <= 0) return std::string("-inf");
            if (q >= 1) return std::string("+inf");
            char text[16];
            snprintf(text, sizeof text, "%+.0f", -400 * std::log10(1 / q - 1));
            return std::string(text);
        };
        eloText = " Elo " + elo(p) + " (95%: " + elo(p - 1.96 * sd) + " to " + elo(p + 1.96 * sd) + ");";
    }
    const bool clean = unfinished == 0 && faults[0] == 0 && faults[1] == 0 && Table::setupErrors.empty();
    const std::string notFinished = unfinished ? ", " + std::to_string(unfinished) + " not finished" : "";
    printf("uci_match %s: %d games at %s, %s %.1f - %.1f %s (+%d =%d -%d)%s;%s faults %s %d, %s %d; "
           "time losses %d, %d; least time left %s, %s; notes %d, %d\n",
           clean ? "passed" : "FAILED", settings.games, settings.control.text.c_str(),
           settings.engines[0].label.c_str(), points, double(settings.games - unfinished) - points,
           settings.engines[1].label.c_str(), wins, draws, losses, notFinished.c_str(), eloText.c_str(),
           settings.engines[0].label.c_str(), faults[0], settings.engines[1].label.c_str(), faults[1], timeLosses[0],
           timeLosses[1], least(0).c_str(), least(1).c_str(), notes[0], notes[1]);
    return clean ? 0 : 1;
}
