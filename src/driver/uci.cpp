#include "driver/uci.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/castling.h"
#include "board/game.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/network/embedded.h"
#include "board/movetext.h"
#include "board/position.h"
#include "book/polyglot.h"
#include "driver/clock.h"
#include "driver/selftest.h"
#include "driver/input.h"
#include "engine/game.h"
#include "engine/lines.h"
#include "engine/rules.h"
#include "engine/strength.h"
#include "eval/evaluate.h"
#include "search/limits.h"
#include "search/report.h"
#include "search/search.h"
#include "search/tt.h"

namespace {

// ---------------------------------------------------------------------------
// Words.

// The answer to a line too long to be read (driver/input.h): nothing of it is carried out.
void refuseOverlongLine(const std::string& line) {
    printf("info string line too long (over %zu characters), ignored: %s\n", LINE_LIMIT,
           overlongLineWord(line).c_str());
}

bool sameWord(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// A whole number, or false.
bool readNumber(const std::string& word, double* value) {
    char* end = nullptr;
    const double v = strtod(word.c_str(), &end);
    if (word.empty() || *end) return false;
    *value = v;
    return true;
}

[[noreturn]] void quitNow() {
    fflush(stdout);
    std::_Exit(0);
}

// ---------------------------------------------------------------------------
// Options.

// OwnBook. The book is the front end's by the protocol's convention: off
// unless the user names a book (--book, setOwnBookDefault; BookFile, see
// below) or turns it on. Once the front end has set OwnBook itself
// (ownBookSet), a BookFile leaves it as it is.
bool ownBookDefault = false;
bool ownBook = false;
bool ownBookSet = false;
bool limitStrength = false;  // UCI_LimitStrength
int chosenElo = FULL_STRENGTH;  // UCI_Elo
bool ponderAllowed = false;  // Ponder: the front end tells whether it will ponder; nothing here depends on it
bool inputThread = false;    // the mode reads its input on a thread of its own
constexpr int MAX_HASH_MEGABYTES = 1024;  // the largest power of two the table takes
// go perft's deepest count: deeper than any that ends in a lifetime (the
// fuzzing build, whose inputs must stay cheap, sets a shallow one).
#ifndef TARNOK_PERFT_DEPTH_LIMIT
#define TARNOK_PERFT_DEPTH_LIMIT 20
#endif
constexpr int MAX_PERFT_DEPTH = TARNOK_PERFT_DEPTH_LIMIT;

void printOptions() {
    printf("option name Hash type spin default %d min 1 max %d\n", TT_DEFAULT_MEGABYTES, MAX_HASH_MEGABYTES);
    printf("option name Clear Hash type button\n");
    printf("option name Threads type spin default 1 min 1 max %d\n", availableProcessors());
    printf("option name Ponder type check default false\n");
    printf("option name OwnBook type check default %s\n", ownBookDefault ? "true" : "false");
    printf("option name Classic search type check default false\n");
    printf("option name MultiPV type spin default 1 min 1 max %d\n", MAX_SEARCH_LINES);
    printf("option name UCI_LimitStrength type check default false\n");
    printf("option name UCI_Chess960 type check default false\n");
    printf("option name UCI_Elo type spin default %d min %d max %d\n", FULL_STRENGTH, LEAST_STRENGTH, FULL_STRENGTH);
    printf("option name BookFile type string default %s\n", bookPath()[0] ? bookPath() : "<empty>");
    printf("option name EvalFile type string default %s\n", EMBEDDED_NETWORK_NAME);
}

void chooseChess960(bool on);

bool readCheck(const std::string& value, bool* result) {
    if (sameWord(value, "true")) return *result = true;
    if (sameWord(value, "false")) return !(*result = false);
    return false;
}

void setOption(const std::vector<std::string>& words) {
    // setoption name NAME (words) [value VALUE (words)]
    std::string name, value;
    bool inValue = false, haveValue = false;
    for (size_t i = 2; i < words.size(); i++) {
        if (!inValue && sameWord(words[i], "value")) {
            inValue = haveValue = true;
            continue;
        }
        std::string& part = inValue ? value : name;
        part += (part.empty() ? "" : " ") + words[i];
    }
    if (words.size() < 2 || !sameWord(words[1], "name") || name.empty()) {
        printf("info string setoption needs a name\n");
        return;
    }
    double number = 0;
    bool flag = false;
    if (sameWord(name, "Hash")) {
        if (!haveValue || !readNumber(value, &number) || number < 1 || number > MAX_HASH_MEGABYTES ||
            number != int(number)) {
            printf("info string Hash takes a whole number of megabytes from 1 to %d\n", MAX_HASH_MEGABYTES);
            return;
        }
        memoryMB = ttFittingMegabytes(int(number));
        ttResize();
        // The memory may not be had: the table is then smaller, and the front end hears of it.
        const int taken = int(size_t(ttEntryCount) * sizeof(TTEntry) >> 20);
        if (taken < memoryMB) printf("info string Hash %d MB not available, the table has %d MB\n", memoryMB, taken);
    } else if (sameWord(name, "Clear Hash")) {
        ttClear();
    } else if (sameWord(name, "Threads")) {
        if (!haveValue || !readNumber(value, &number) || number < 1 || number > availableProcessors() ||
            number != int(number)) {
            printf("info string Threads takes a whole number from 1 to %d\n", availableProcessors());
            return;
        }
        searchThreads = int(number);
    } else if (sameWord(name, "UCI_Elo")) {
        if (!haveValue || !readNumber(value, &number) || number < LEAST_STRENGTH || number > FULL_STRENGTH ||
            number != int(number)) {
            printf("info string UCI_Elo takes a whole number from %d to %d\n", LEAST_STRENGTH, FULL_STRENGTH);
            return;
        }
        chosenElo = int(number);
        playingStrength = limitStrength ? chosenElo : FULL_STRENGTH;
    } else if (sameWord(name, "MultiPV")) {
        if (!haveValue || !readNumber(value, &number) || number < 1 || number > MAX_SEARCH_LINES ||
            number != int(number)) {
            printf("info string MultiPV takes a whole number from 1 to %d\n", MAX_SEARCH_LINES);
            return;
        }
        searchLines = int(number);
    } else if (sameWord(name, "Ponder") || sameWord(name, "OwnBook") || sameWord(name, "Classic search") ||
               sameWord(name, "UCI_LimitStrength") || sameWord(name, "UCI_Chess960")) {
        if (!haveValue || !readCheck(value, &flag)) {
            printf("info string %s takes true or false\n", name.c_str());
            return;
        }
        if (sameWord(name, "Classic search")) {
            chooseClassicSearch(flag);
        } else if (sameWord(name, "UCI_LimitStrength")) {
            limitStrength = flag;
            playingStrength = limitStrength ? chosenElo : FULL_STRENGTH;
        } else if (sameWord(name, "UCI_Chess960")) {
            chooseChess960(flag);
        } else if (sameWord(name, "OwnBook")) {
            ownBook = flag;
            ownBookSet = true;
        } else {
            ponderAllowed = flag;
        }
    } else if (sameWord(name, "BookFile")) {
        // A user who names a book wants it used: another book than the one
        // open turns OwnBook on, unless the front end has set OwnBook itself
        // (then that holds, whichever came first). The book already open,
        // named again (a front end that sends every option's default), changes nothing.
        if (!haveValue || value.empty() || value == "<empty>") {
            closeBook();
        } else if (value == bookPath()) {
            // the book already open: nothing changes
        } else if (!openBookFile(value.c_str())) {
            printf("info string cannot open book %s; playing without a book\n", value.c_str());
        } else if (!ownBookSet) {
            ownBook = true;
        }
    } else if (sameWord(name, "EvalFile")) {
        std::string reason;
        if (!useNetworkFile(haveValue ? value.c_str() : "", reason))
            printf("info string EvalFile refused: %s; the network in use stays\n", reason.c_str());
    } else {
        printf("info string no such option: %s\n", name.c_str());
    }
}

// ---------------------------------------------------------------------------
// Positions.

// The last position command that set up a legal position, to go back to.
std::string goodPosition = "position startpos";

// Sets up what the command says, or reports why it cannot; false then, with
// the game position left half made (the caller sets up the last good one).
bool applyPosition(const std::vector<std::string>& words) {
    size_t i = 1;
    if (i < words.size() && words[i] == "startpos") {
        newGame();
        i++;
    } else if (i < words.size() && words[i] == "fen") {
        std::string setup = "setboard";
        for (i++; i < words.size() && words[i] != "moves"; i++) setup += " " + words[i];
        if (!isChessPosition(setup.c_str())) {
            printf("info string illegal position:%s\n", setup.c_str() + strlen("setboard"));
            return false;
        }
        setUpStandardGame(setup.c_str());
    } else {
        printf("info string position needs startpos or fen\n");
        return false;
    }
    if (i < words.size() && words[i] == "moves") i++;
    for (; i < words.size(); i++) {
        const Move m = legalUserMove(words[i].c_str());
        if (!m) {
            printf("info string illegal move: %s\n", words[i].c_str());
            return false;
        }
        playUserMove(m);
    }
    return true;
}

void positionCommand(const char* line) {
    if (applyPosition(fieldsOf(line))) {
        goodPosition = line;
        return;
    }
    applyPosition(fieldsOf(goodPosition.c_str()));
}

// UCI_Chess960: castling in the other game's words from now on, so the
// table's moves are dropped, and the position is set up again under its
// rules; one that game cannot read gives way to the initial position.
void chooseChess960(bool on) {
    if (on == chess960Game) return;
    chess960Game = on;
    ttClear();
    if (!applyPosition(fieldsOf(goodPosition.c_str()))) {
        goodPosition = "position startpos";
        newGame();
    }
}

// ---------------------------------------------------------------------------
// The report: info lines.

bool searchStarted = false;

void printScore(int score) {
    if (const int moves = mateMoves(score))
        printf("score mate %d", moves);
    else
        printf("score cp %d", score);
}

void noteSearchStarted() { searchStarted = true; }

void printInfoLine(const SearchLine& line) {
    constexpr int SHOWN = 32;
    Move moves[SHOWN] = {line.move};
    // A fail-high comes while its move stands made on the board: only the move is known.
    const int count = line.failHigh ? 1 : searchedLine(line, moves, SHOWN);
    const double seconds = line.seconds;
    printf("info depth %d ", line.depth);
    if (line.selDepth > 0) printf("seldepth %d ", line.selDepth);
    if (line.multipv > 0) printf("multipv %d ", line.multipv);
    printScore(line.score);
    printf("%s nodes %llu nps %llu time %d hashfull %d pv", line.failHigh ? " lowerbound" : "",
           (unsigned long long)line.nodes, (unsigned long long)(seconds > 0 ? line.nodes / seconds : 0),
           int(seconds * 1000),
           ttPermilleUsed());
    for (int i = 0; i < count; i++) {
        char text[6];
        moveText(moves[i], text);
        printf(" %s", text);
    }
    printf("\n");
    fflush(stdout);
}

// What the whole search has taken, its time the front end's own to check.
void printSearchEnd() {
    const int ms = searchEndMs - searchStartMs;
    const unsigned long long nodes = searchNodeTotal();
    printf("info nodes %llu nps %llu time %d hashfull %d\n", nodes, ms > 0 ? nodes * 1000 / unsigned(ms) : 0ull, ms,
           ttPermilleUsed());
}

const SearchReport UciReport = {noteSearchStarted, printInfoLine, printSearchEnd};

// ---------------------------------------------------------------------------
// go.

// What go gave for the clock: kept for a ponderhit, which starts it.
struct GoClock {
    double time[2] = {-1, -1}, increment[2] = {0, 0};
    int movesToGo = 0;
    double moveTime = 0;
};

enum SearchKind { NO_SEARCH, TIMED, ENDLESS, PONDERING };
SearchKind searchKind = NO_SEARCH;
GoClock ponderClock;
bool stopAsked = false;
// A line that came during the search and needs it ended (a new position,
// another go): carried out once the best move has been given.
std::string lineAfterSearch;

// The longest mate go mate looks for, and how much deeper than its plies.
constexpr int MAX_MATE_MOVES = 40;
constexpr int MATE_SEARCH_EXTRA_PLIES = 3;

// Sets the clock for the side to move; false when go gave no time at all.
bool startClock(const GoClock& c) {
    double shareMs = 0, limitMs = 0;
    const bool whole = c.moveTime > 0;
    if (whole) {
        fixedMoveBudget(c.moveTime, &shareMs, &limitMs);
    } else if (c.time[sideToMove] >= 0) {
        clockMoveBudget(c.time[sideToMove], c.increment[sideToMove], c.movesToGo, &shareMs, &limitMs);
    } else {
        return false;
    }
    setMoveClock(shareMs, limitMs, whole);
    return true;
}

// Set once a waiting line that ends the search stays for after it: the
// lines behind it stay too, in their order (a stop behind a go is that go's
// stop, not this search's).
bool lineKept = false;

// A waiting line during a search; true when it is dealt with and leaves the queue.
bool considerLine(const std::string& line) {
    if (isOverlongLine(line) && !lineKept) {
        refuseOverlongLine(line);
        return true;
    }
    const std::vector<std::string> words = fieldsOf(line.c_str());
    if (words.empty()) return !lineKept;
    const std::string& word = words[0];
    if (word == "quit") quitNow();
    if (lineKept) return false;
    if (word == "isready") {
        printf("readyok\n");
        return true;
    }
    if (word == "stop") {
        stopAsked = true;
        requestStop();
        return true;
    }
    if (word == "ponderhit") {
        // The expected move has come: the search goes on as the engine's
        // own, on the clock from now.
        if (searchKind == PONDERING) {
            searchKind = TIMED;
            if (startClock(ponderClock)) {
                restartSearchClock(moveTimeBudget, moveTimeLimitMs);
                moveTimeLimitMs = NO_TIME_LIMIT;
            } else {
                searchKind = ENDLESS;
            }
        }
        return true;
    }
    // Anything else that changes what to think about ends the search; the
    // front end should have sent stop first.
    if (word == "position" || word == "go" || word == "ucinewgame" || word == "setoption") {
        stopAsked = true;
        requestStop();
        lineKept = true;
    }
    return false;
}

// After the first second of a search, a few times a second: the root move
// at hand, so that the front end shows what the engine is thinking about.
constexpr int CURRENT_MOVE_AFTER_MS = 1000, CURRENT_MOVE_EVERY_MS = 250;
int currentMoveShownMs = 0;

void showCurrentMove() {
    const int now = clockMs();
    if (now - searchStartMs < CURRENT_MOVE_AFTER_MS || now - currentMoveShownMs < CURRENT_MOVE_EVERY_MS) return;
    const SearchProgress p = searchProgress;
    if (!p.move || p.depth < 1) return;
    currentMoveShownMs = now;
    char text[6];
    moveText(p.move, text);
    printf("info depth %d currmove %s currmovenumber %d\n", p.depth, text, p.movesSearched + 1);
    fflush(stdout);
}

void listenWhileThinking() {
    showCurrentMove();
    if (!inputWaiting()) return;
    lineKept = false;
    if (visitWaitingLines(considerLine)) quitNow();
}

// An endless search that has ended by itself gives its move only when the
// front end asks for it (stop, or ponderhit after go ponder).
void waitForTheAskedMove() {
    std::string line;
    while (!stopAsked && searchKind != TIMED) {
        // At the end of input the move is given, and the loop then ends.
        if (!takeInputLine(line)) return;
        if (isOverlongLine(line)) {
            refuseOverlongLine(line);
            continue;
        }
        const std::vector<std::string> words = fieldsOf(line.c_str());
        if (words.empty()) continue;
        if (words[0] == "quit") quitNow();
        if (words[0] == "isready") {
            printf("readyok\n");
        } else if (words[0] == "stop" || words[0] == "ponderhit") {
            return;
        } else {
            lineAfterSearch = line;  // the front end goes on without asking: so does the engine
            return;
        }
    }
}

void printBestMove(Move best) {
    if (!best) {
        const bool mated = inCheck(gameBoard, sideToMove);
        printf("info depth 0 score %s\n", mated ? "mate 0" : "cp 0");
        printf("info string %s\n", mated ? "checkmate" : "stalemate");
        printf("bestmove 0000\n");
        return;
    }
    char text[6], reply[6];
    moveText(best, text);
    Move line[2];
    if (expectedLine(best, line, 2) == 2) {
        moveText(line[1], reply);
        printf("bestmove %s ponder %s\n", text, reply);
    } else {
        printf("bestmove %s\n", text);
    }
    fflush(stdout);
}

// The book answers only the engine's own move in a game: a go on the clock
// alone, one line asked for, and OwnBook on. An analysis searches (infinite,
// depth, nodes, mate, searchmoves, and several lines: the user asked to see
// them), and so does pondering. The lines are the front end's MultiPV, read
// before the chosen strength searches lines of its own for its moves.
bool bookAnswers(bool gameMove, bool movesNamed) { return ownBook && gameMove && !movesNamed && searchLines == 1; }

// go perft N: the leaves N plies below each legal move, in the mode's move
// words, then their sum. No search, no bestmove.
void perftCommand(const std::vector<std::string>& words) {
    double number = 1;
    if (words.size() < 3 || !readNumber(words[2], &number) || number < 1 || number != std::floor(number)) {
        printf("info string go perft takes a whole number of plies, 1 or more\n");
        return;
    }
    const int depth = number < MAX_PERFT_DEPTH ? int(number) : MAX_PERFT_DEPTH;
    Move list[MAX_MOVES];
    const int count = generateLawfulMoves(gameBoard, gamePieces, list, sideToMove, lastMove);
    uint64_t total = 0;
    for (int i = 0; i < count; i++) {
        makeMove(gameBoard, gamePieces, list[i], sideToMove, 0, lastMove);
        const uint64_t leaves = perftLeaves(gameBoard, gamePieces, sideToMove ^ 1, depth - 1, list[i]);
        unmakeMove(gameBoard, gamePieces, list[i], sideToMove, 0, 0);
        char text[6];
        moveText(list[i], text);
        printf("%s: %llu\n", text, (unsigned long long)leaves);
        total += leaves;
    }
    printf("\nNodes searched: %llu\n", (unsigned long long)total);
}

void goCommand(const std::vector<std::string>& words) {
    if (words.size() > 1 && words[1] == "perft") return perftCommand(words);
    GoClock clock;
    int depth = 0, mate = 0;
    double nodes = 0, number = 0;
    bool infinite = false, ponder = false, movesNamed = false;
    searchMovesCount = 0;
    for (size_t i = 1; i < words.size(); i++) {
        const std::string& w = words[i];
        const bool valued = i + 1 < words.size() && readNumber(words[i + 1], &number);
        if (w == "infinite") {
            infinite = true;
        } else if (w == "ponder") {
            ponder = true;
        } else if (w == "searchmoves") {
            movesNamed = true;
            for (; i + 1 < words.size() && searchMovesCount < MAX_MOVES; i++) {
                const Move m = legalUserMove(words[i + 1].c_str());
                if (!m) break;
                searchMovesOnly[searchMovesCount++] = m;
            }
        } else if (valued) {
            i++;
            if (w == "wtime") clock.time[WHITE] = number;
            else if (w == "btime") clock.time[BLACK] = number;
            else if (w == "winc") clock.increment[WHITE] = number;
            else if (w == "binc") clock.increment[BLACK] = number;
            else if (w == "movestogo") clock.movesToGo = number > 0 && number < 10000 ? int(number) : 0;
            else if (w == "movetime") clock.moveTime = number;
            else if (w == "depth") depth = number >= 1 ? int(number < MAX_ITERATION_DEPTH ? number : MAX_ITERATION_DEPTH) : 1;
            else if (w == "nodes") nodes = number >= 1 ? number : 1;
            else if (w == "mate") mate = number >= 1 ? int(number < MAX_MATE_MOVES ? number : MAX_MATE_MOVES) : 1;
            else i--;
        }
    }
    // A mate in N moves lies 2N - 1 plies deep; the search goes a little
    // deeper to see it through its reductions, and no deeper unless told.
    if (mate && !depth) depth = 2 * mate + MATE_SEARCH_EXTRA_PLIES;
    mateSearchMoves = mate;
    searchDepth = depth ? depth : DEFAULT_SEARCH_DEPTH;
    // A limit already set (a harness's) holds together with the front end's.
    const double standingLimit = nodeLimit;
    if (nodes && (!standingLimit || nodes < standingLimit)) nodeLimit = nodes;
    searchKind = ponder ? PONDERING : infinite ? ENDLESS : TIMED;
    ponderClock = clock;
    if (searchKind != TIMED || !startClock(clock)) {
        moveTimeBudget = ENDLESS_SECONDS;
        moveTimeLimitMs = NO_TIME_LIMIT;
        // A go without time, depth or nodes thinks until stop, as infinite does.
        if (searchKind == TIMED && !depth && !nodes) searchKind = ENDLESS;
    }
    // The engine's own moves at the strength the front end chose; analysis,
    // pondering and searches by depth, nodes or mate at full strength.
    const bool own = searchKind == TIMED && !depth && !nodes && !mate;
    const int bookInUse = bookEnabled;
    bookEnabled = bookAnswers(own, movesNamed);
    stopAsked = false;
    searchStarted = false;
    currentMoveShownMs = 0;
    clearStopRequest();
    const Decision answer = own ? thinkAtStrength() : think();
    bookEnabled = bookInUse;
    nodeLimit = standingLimit;
    mateSearchMoves = 0;
    searchMovesCount = 0;
    searchDepth = DEFAULT_SEARCH_DEPTH;
    if (inputThread && (searchKind == ENDLESS || searchKind == PONDERING)) waitForTheAskedMove();
    searchKind = NO_SEARCH;
    if (answer.move && !searchStarted) {
        char text[6];
        moveText(answer.move, text);
        printf("info string book move %s\n", text);
    }
    printBestMove(answer.move);
}

// ---------------------------------------------------------------------------
// The loop.

}  // namespace

void handleUciLine(const char* line) {
    if (isOverlongLine(line)) {
        refuseOverlongLine(line);
        return;
    }
    const std::vector<std::string> words = fieldsOf(line);
    if (words.empty()) return;
    const std::string& word = words[0];
    if (word == "uci") {
        printf("id name Tarnok 0181 KW\n");
        printf("id author the Tarnok authors\n");
        printOptions();
        printf("uciok\n");
    } else if (word == "isready") {
        printf("readyok\n");
    } else if (word == "setoption") {
        setOption(words);
    } else if (word == "ucinewgame") {
        ttClear();
        newGame();
        goodPosition = "position startpos";
    } else if (word == "position") {
        positionCommand(line);
    } else if (word == "go") {
        goCommand(words);
    } else if (word == "quit") {
        quitNow();
    } else if (word == "stop" || word == "ponderhit" || word == "debug" || word == "register") {
        // Nothing to stop, no ponder search to turn, no debug output, nothing to register.
    } else {
        printf("info string unknown command: %s\n", word.c_str());
    }
    fflush(stdout);
    // A line that came while an endless search waited for stop, after its move.
    if (!lineAfterSearch.empty()) {
        const std::string waiting = lineAfterSearch;
        lineAfterSearch.clear();
        handleUciLine(waiting.c_str());
    }
}

namespace {

char unopenedBook[4096] = "";

}  // namespace

void noteUnopenedBook(const char* path) { snprintf(unopenedBook, sizeof unopenedBook, "%s", path); }

void enterUci(bool readsInput) {
    debugLinesShown = false;  // no "#" lines, no diagrams
    searchReport = &UciReport;
    inputThread = readsInput;
    searchStoppable = readsInput;
    if (readsInput) checkpointListener = listenWhileThinking;
    useFrontEndSearch();
}

void setOwnBookDefault(bool on) { ownBook = ownBookDefault = on; }

void resetUci() {
    ownBook = ownBookDefault = ownBookSet = false;
    limitStrength = false;
    chosenElo = FULL_STRENGTH;
    ponderAllowed = inputThread = stopAsked = lineKept = false;
    goodPosition = "position startpos";
    searchKind = NO_SEARCH;
    lineAfterSearch.clear();
    unopenedBook[0] = 0;
}

void runUci(const char* firstLine) {
    castleByTheLaws(true);
    enterUci(true);
    startInputReader();
    if (unopenedBook[0]) printf("info string cannot open book %s; playing without a book\n", unopenedBook);
    if (firstLine) handleUciLine(firstLine);
    std::string line;
    for (;;) {
        if (!takeInputLine(line)) quitNow();
        handleUciLine(line.c_str());
    }
}
