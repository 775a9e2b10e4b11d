#include "driver/listen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/game.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "book/polyglot.h"
#include "driver/commands.h"
#include "driver/gameflow.h"
#include "driver/input.h"
#include "driver/mode.h"
#include "driver/thinking.h"
#include "engine/game.h"
#include "engine/lines.h"
#include "engine/rules.h"
#include "engine/strength.h"
#include "search/limits.h"
#include "search/report.h"
#include "search/threads.h"

bool analysisMode = false;
bool ponderingOn = false;
bool searchCancelled = false;

namespace {

SearchKind searchKind = THINKING;
bool searching = false;
bool ponderDue = false;  // the engine has moved since it last pondered
bool ponderHit = false;  // the expected move came while the engine pondered
Move ponderMove = 0;

// The position the running search began from, for the commands that look at
// it while the game board holds the search's own lines.
struct Position {
    Board board;
    PieceMap pieces;
    int side;
    Move previous;
};
Position searchRoot;
// The diagram of the position after the expected move, shown when it comes.
Position expectedPosition;

// The position analysed last, and whether that search ran to its end; an
// analysis with no move to search (none legal, or every one left out) ends
// as it begins, without a search.
uint64_t analysedKey = 0;
int analysedPly = -1;
bool analysisComplete = false;
bool analysisSearched = false;
int analysisStartMs = 0;

// The root moves analysis leaves out (exclude, include), for the position
// they were named in; any other position has none left out.
Move excludedMoves[MAX_MOVES];
int excludedCount = 0;
uint64_t excludedKey = 0;
int excludedPly = -1;

// The exclusions of the game position as it stands (none after it has changed).
void keepExclusionsOfThisPosition() {
    const uint64_t key = positionKey(gameBoard, sideToMove, lastMove);
    if (key == excludedKey && gamePly == excludedPly) return;
    excludedCount = 0;
    excludedKey = key;
    excludedPly = gamePly;
}

Position gamePosition() {
    Position p;
    memcpy(p.board, gameBoard, sizeof p.board);
    memcpy(p.pieces, gamePieces, sizeof p.pieces);
    p.side = sideToMove;
    p.previous = lastMove;
    return p;
}

// The position the commands of the moment speak of.
Position currentPosition() { return searching ? searchRoot : gamePosition(); }

[[noreturn]] void quitNow() {
    fflush(stdout);
    std::_Exit(0);
}

bool firstWord(const std::string& line, char word[256]) { return sscanf(line.c_str(), "%255s", word) == 1; }

// The move word of a usermove line or a bare move, else nullptr.
const char* userMoveWord(const std::string& line, char word[256], char move[256]) {
    if (strcmp(word, "usermove") == 0) return sscanf(line.c_str(), "usermove %255s", move) == 1 ? move : nullptr;
    return isMoveWord(word) ? word : nullptr;
}

bool inList(const char* word, const char* const* list) {
    for (; *list; list++)
        if (strcmp(word, *list) == 0) return true;
    return false;
}

// Carried out at once, whatever the engine is thinking about.
const char* const Harmless[] = {"time",     "otim",     "post", "nopost", "hard",  "easy",  ".",
                                "hint",     "bk",       "computer", "name", "rating", "ics", "random",
                                "white",    "black",    "accepted", "rejected", "draw", "cores", nullptr};
// End the engine's own search without a move: the game is not what it was.
const char* const GameChanging[] = {"force", "new", "variant", "setboard", "undo", "remove", "result", "edit", nullptr};

bool linesInTurn = true;  // no line older than the one looked at waits

void cancelSearch() {
    searchCancelled = true;
    requestStop();
}

// One waiting line; true when it has been dealt with and leaves the queue.
bool considerLine(const std::string& line) {
    if (isOverlongLine(line)) {
        if (linesInTurn) refuseOverlongLine(line);
        return linesInTurn;
    }
    char word[256], move[256];
    if (!firstWord(line, word)) return linesInTurn;  // a blank line: nothing to wait for
    if (strcmp(word, "quit") == 0) quitNow();
    if (strcmp(word, "?") == 0) {
        // Move now: only the engine's own search has a move to make.
        if (searchKind == THINKING) requestStop();
        return true;
    }
    if (searchKind == PONDERING && linesInTurn) {
        const char* played = userMoveWord(line, word, move);
        char expected[6];
        moveText(ponderMove, expected);
        if (played && strcmp(played, expected) == 0) {
            // The expected move: the search goes on as the engine's own, on
            // the clock from now.
            searchKind = THINKING;
            ponderHit = true;
            printBoard(expectedPosition.board, expectedPosition.pieces);
            engineReplied = 1;
            engineMode->prepareClock();
            restartSearchClock(moveTimeBudget, moveTimeLimitMs);
            moveTimeLimitMs = NO_TIME_LIMIT;
            return true;
        }
    }
    const bool harmless = inList(word, Harmless) || (searchKind != THINKING && strcmp(word, "ping") == 0);
    if (harmless && linesInTurn) {
        handleLine(line.c_str());
        if (searchKind == PONDERING && !ponderingOn) cancelSearch();  // "easy"
        return true;
    }
    // Pondering and analysis are for the game as it was: any other line ends
    // them. The engine's own move is cancelled only by a line that changes the game.
    if (searchKind != THINKING || inList(word, GameChanging)) cancelSearch();
    linesInTurn = false;
    return false;
}

// The book's heaviest move of the position that is legal there, or 0; silent.
Move bookMoveIn(Position& p) {
    if (!bookEnabled || gamePly > BOOK_MAX_PLY) return 0;
    BookChoice choices[BOOK_MAX_ENTRIES];
    const int count = listBookMoves(p.board, p.pieces, p.side, p.previous, choices, BOOK_MAX_ENTRIES);
    Move legal[MAX_MOVES];
    const int legalCount = generateLawfulMoves(p.board, p.pieces, legal, p.side, p.previous);
    Move best = 0;
    int bestWeight = 0;
    for (int i = 0; i < count; i++)
        for (int j = 0; j < legalCount; j++)
            if (sameMove(choices[i].move, legal[j]) && choices[i].weight > bestWeight) {
                best = legal[j];
                bestWeight = choices[i].weight;
            }
    return best;
}

// A short search of the game position, for a move to expect when neither the
// book nor the table has one (after a book move or a move played at once):
// silent, and ended early by any line of input, which it leaves waiting.
constexpr int SHORT_SEARCH_DEPTH = 6;
constexpr double SHORT_SEARCH_SECONDS = 0.05;

void stopOnAnyLine() {
    if (inputWaiting()) requestStop();
}

Move shortSearchMove() {
    const SearchReport* report = searchReport;
    void (*listener)() = checkpointListener;
    const double budget = moveTimeBudget;
    const bool whole = moveTimeWhole;
    const int limit = moveTimeLimitMs, book = bookEnabled, depth = searchDepth, score = lastScore;
    searchReport = &SilentReport;
    checkpointListener = stopOnAnyLine;
    moveTimeBudget = SHORT_SEARCH_SECONDS;
    moveTimeWhole = true;
    moveTimeLimitMs = NO_TIME_LIMIT;
    bookEnabled = 0;
    searchDepth = SHORT_SEARCH_DEPTH;
    clearStopRequest();
    const Move m = think().move;
    clearStopRequest();
    searchReport = report;
    checkpointListener = listener;
    moveTimeBudget = budget;
    moveTimeWhole = whole;
    moveTimeLimitMs = limit;
    bookEnabled = book;
    searchDepth = depth;
    lastScore = score;
    return m;
}

// A move the engine expects in the game position: the book's, the table's,
// else a short search's; 0 when it has none. While a search runs, only the
// book and the table are asked.
Move knownMove() {
    Position p = currentPosition();
    if (const Move book = bookMoveIn(p)) return book;
    if (const Move table = tableMoveIn(p.board, p.pieces, p.side, p.previous)) return table;
    return searching ? 0 : shortSearchMove();
}

// An analysis of the game position as it stands; false when a waiting line
// ended it, true when it ended by itself.
bool analyse() {
    const int bookInUse = bookEnabled;
    bookEnabled = 0;  // analysis searches; it never answers from the book
    moveTimeBudget = ENDLESS_SECONDS;
    moveTimeLimitMs = NO_TIME_LIMIT;
    // Analysis goes as deep as the engine can, whatever the last game's sd.
    const int depthLimit = searchDepth;
    searchDepth = DEFAULT_SEARCH_DEPTH;
    analysedKey = positionKey(gameBoard, sideToMove, lastMove);
    analysedPly = gamePly;
    analysisStartMs = clockMs();
    // The moves not left out are the root's; without a legal move, or with
    // every move left out, there is nothing to analyse.
    keepExclusionsOfThisPosition();
    searchMovesCount = 0;
    Move legal[MAX_MOVES];
    const int count = generateLawfulMoves(gameBoard, gamePieces, legal, sideToMove, lastMove);
    if (excludedCount) {
        for (int i = 0; i < count; i++) {
            bool out = false;
            for (int j = 0; j < excludedCount && !out; j++) out = sameMove(legal[i], excludedMoves[j]);
            if (!out) searchMovesOnly[searchMovesCount++] = legal[i];
        }
    }
    analysisSearched = count > 0 && (excludedCount == 0 || searchMovesCount > 0);
    if (!analysisSearched) {
        searchMovesCount = 0;
        searchDepth = depthLimit;
        bookEnabled = bookInUse;
        analysisComplete = true;
        return true;
    }
    thinkAs(ANALYSING);
    searchMovesCount = 0;
    searchDepth = depthLimit;
    bookEnabled = bookInUse;
    // A search that spent even its endless budget starts again; one that ran
    // to the deepest iteration is done until the position changes.
    analysisComplete = !searchCancelled && !searchAborted;
    return !searchCancelled;
}

// Thinks on the reply the engine expects, on the record until it comes or
// another line does.
void ponder() {
    // After a book move, or a move played at once, the table may know
    // nothing of the position: the book or a short search says what to expect.
    ponderMove = knownMove();
    if (!ponderMove) return;
    playUserMove(ponderMove);
    if (gameEnd(false) != GAME_GOES_ON) {  // nothing to think about
        takeBackPly();
        return;
    }
    expectedPosition = gamePosition();
    // Announced with the thinking output: a front end that has not asked for
    // it reads no line it did not ask for.
    if (thinkingShown()) {
        char text[6];
        moveText(ponderMove, text);
        printf("Hint: %s\n", text);
    }
    moveTimeBudget = ENDLESS_SECONDS;
    moveTimeLimitMs = NO_TIME_LIMIT;
    ponderHit = false;
    const Decision answer = thinkAs(PONDERING);
    if (!ponderHit) {
        takeBackPly();  // the expected move did not come; the line that did waits
        return;
    }
    // The user's move is the expected one; the answer is as to any other.
    if (searchCancelled) return;
    if (!answer.move) {
        engineMode->announceEnd(false);
        return;
    }
    playEngineMove(answer.move);
    noteEngineMove();
    printAnswer(answer.move);
}

}  // namespace

Decision thinkAs(SearchKind kind) {
    searchKind = kind;
    searching = true;
    searchCancelled = false;
    searchRoot = gamePosition();
    clearStopRequest();
    // The engine's own moves at the strength the user chose; analysis and pondering at its full strength.
    const Decision answer = kind == THINKING ? thinkAtStrength() : think();
    searching = false;
    return answer;
}

void listenWhileThinking() {
    if (!inputWaiting()) return;
    linesInTurn = true;
    if (visitWaitingLines(considerLine)) quitNow();  // the input has ended
}

void noteEngineMove() { ponderDue = true; }

void refuseOverlongLine(const std::string& line) {
    printf("Error (line too long): %s\n", overlongLineWord(line).c_str());
}

void resetListening() {
    analysisMode = ponderingOn = searchCancelled = false;
    searchKind = THINKING;
    searching = ponderDue = ponderHit = false;
    ponderMove = 0;
    analysedKey = 0;
    analysedPly = -1;
    analysisComplete = analysisSearched = false;
    analysisStartMs = 0;
    excludedCount = 0;
    excludedKey = 0;
    excludedPly = -1;
}

void thinkOnWhileIdle() {
    if (setupRefused) return;  // nothing of the game is known
    for (;;) {
        if (analysisMode) {
            const bool same = analysedKey == positionKey(gameBoard, sideToMove, lastMove) && analysedPly == gamePly;
            if (same && analysisComplete) return;
            if (!analyse()) return;
            continue;
        }
        if (!ponderDue) return;
        ponderDue = false;
        // A line already waiting is the opponent's answer or the game's end:
        // nothing to ponder on.
        if (!ponderingOn || forceMode || inputWaiting()) return;
        ponder();
    }
}

void statusCommand(const char*) {
    if (searching && searchKind == ANALYSING) {
        char text[6] = "";
        if (searchProgress.move) moveText(searchProgress.move, text);
        printf("stat01: %d %llu %d %d %d %s\n", (clockMs() - searchStartMs) / 10,
               (unsigned long long)searchNodeTotal(), searchProgress.depth,
               searchProgress.moveCount - searchProgress.movesSearched, searchProgress.moveCount, text);
    } else if (analysisMode && analysisComplete && !analysisSearched) {
        // Nothing to search: the time since the analysis began, no node, no
        // depth, no move.
        printf("stat01: %d 0 0 0 0\n", (clockMs() - analysisStartMs) / 10);
    } else if (analysisMode && analysisComplete) {
        // The analysis ran to its end (a mate found, the deepest iteration):
        // the front end still asks, and gets the figures it ended with.
        printf("stat01: %d %llu %d 0 %d\n", (searchEndMs - searchStartMs) / 10,
               (unsigned long long)searchNodeTotal(), searchProgress.depth, searchProgress.moveCount);
    }
}

void analyzeCommand(const char*) {
    analysisMode = true;
    analysisComplete = false;
}

void exitCommand(const char*) { analysisMode = false; }

// "exclude MOVE", "include MOVE", "exclude all", "include all": the root
// moves analysis considers, in this position; the analysis starts again.
void excludeCommand(const char* line) {
    keepExclusionsOfThisPosition();
    char word[256] = "", move[256] = "";
    if (sscanf(line, "%255s %255s", word, move) != 2) return;
    const bool exclude = strcmp(word, "exclude") == 0;
    analysisComplete = false;
    if (strcmp(move, "all") == 0) {
        excludedCount = exclude ? generateLawfulMoves(gameBoard, gamePieces, excludedMoves, sideToMove, lastMove) : 0;
        return;
    }
    const Move m = legalUserMove(move);
    if (!m) {
        printf("Illegal move: %s\n", move);
        return;
    }
    int at = 0;
    while (at < excludedCount && !sameMove(excludedMoves[at], m)) at++;
    if (exclude && at == excludedCount) excludedMoves[excludedCount++] = m;
    if (!exclude && at < excludedCount) excludedMoves[at] = excludedMoves[--excludedCount];
}
void hardCommand(const char*) { ponderingOn = true; }
void easyCommand(const char*) { ponderingOn = false; }

void hintCommand(const char*) {
    if (setupRefused) return;
    // Pondering, the hint is the move the engine waits for.
    const Move hint = searching && searchKind == PONDERING ? ponderMove : knownMove();
    if (!hint) return;
    char text[6];
    moveText(hint, text);
    printf("Hint: %s\n", text);
}

void bookCommand(const char*) {
    Position p = currentPosition();
    BookChoice choices[BOOK_MAX_ENTRIES];
    const int count = listBookMoves(p.board, p.pieces, p.side, p.previous, choices, BOOK_MAX_ENTRIES);
    Move legal[MAX_MOVES];
    const int legalCount = generateLawfulMoves(p.board, p.pieces, legal, p.side, p.previous);
    long total = 0;
    int shown = 0;
    for (int i = 0; i < count; i++)
        for (int j = 0; j < legalCount; j++)
            if (sameMove(choices[i].move, legal[j])) {
                choices[shown++] = choices[i];
                total += choices[i].weight;
                break;
            }
    for (int i = 0; i < shown; i++) {
        char text[6];
        moveText(choices[i].move, text);
        printf("\t%s %ld%% (weight %d)\n", text, total ? (100L * choices[i].weight + total / 2) / total : 0L,
               choices[i].weight);
    }
    if (shown == 0) printf("\tno book moves for this position\n");
    printf("\n");
}
