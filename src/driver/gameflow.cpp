#include "driver/gameflow.h"

#include <cstdio>
#include <cstring>

#include "board/game.h"
#include "board/movetext.h"
#include "board/position.h"
#include "driver/clock.h"
#include "driver/listen.h"
#include "driver/mode.h"
#include "engine/game.h"
#include "engine/rules.h"
#include "search/limits.h"
#include "search/tt.h"

int forceMode = 0;
int engineReplied = 0;
bool setupRefused = false;

namespace {

// A text of the mode, unless it is a "#" line and those are off.
bool shown(const char* text) { return text[0] != '#' || debugLinesShown; }

// After every set-up: the table starts empty, the period's count afresh, and
// the engine waits for the user's move.
void startGameFlow() {
    setupRefused = false;
    printBoard(gameBoard, gamePieces);
    engineMode->clearTable();
    movesInPeriod = 0;
    engineReplied = 0;
    forceMode = 0;
}

// Whether the book may answer the engine's own move: not while the user has
// asked for several lines (MultiPV), which are there to be seen, so the
// engine searches. The lines are the user's, not those the chosen strength
// searches for its moves (engine/strength.h), which plays its book moves.
bool bookAnswersMove() { return searchLines == 1; }

// The engine's move for the side to move, made on the board; 0 when it has
// none, and the mode has said so, or when a line that came while it thought
// changes the game (that line is carried out next, and no move is made).
Move engineMove() {
    engineMode->prepareClock();
    const int bookInUse = bookEnabled;
    if (!bookAnswersMove()) bookEnabled = 0;
    const Decision answer = thinkAs(THINKING);
    bookEnabled = bookInUse;
    if (searchCancelled) return 0;
    if (!answer.move) {
        engineMode->announceEnd(false);
        return 0;
    }
    playEngineMove(answer.move);
    noteEngineMove();
    return answer.move;
}

void takeBack(int plies) {
    bool any = false;
    for (int i = 0; i < plies; i++) any |= takeBackPly();
    if (any) printBoard(gameBoard, gamePieces);
}

}  // namespace

void newCommand(const char*) {
    newGame();
    startGameFlow();
    npsEstimate = measuredNps;
}

void setboardCommand(const char* line) {
    setUpGame(line);
    startGameFlow();
}

void usermoveCommand(const char* line) {
    char word[256];
    // A line whose move word cannot be read is ignored.
    if (sscanf(line, "usermove %255s", word) == 1) answerUserMove(word);
}

void answerUserMove(const char* word) {
    const Move m = setupRefused ? 0 : legalUserMove(word);
    if (!m) {
        printf("Illegal move: %s\n", word);
        return;
    }
    playUserMove(m);
    printBoard(gameBoard, gamePieces);
    if (forceMode || analysisMode) return;
    engineReplied = 1;
    const Move reply = engineMove();
    if (reply) printAnswer(reply);
}

void printAnswer(Move reply) {
    printBoard(gameBoard, gamePieces);
    printMove(reply);
    if (shown(engineMode->evalLine)) printf(engineMode->evalLine, lastScore);
    engineMode->announceEnd(true);
}

bool isMoveWord(const char* word) {
    auto square = [](const char* s) { return s[0] >= 'a' && s[0] <= 'h' && s[1] >= '1' && s[1] <= '8'; };
    const size_t length = strlen(word);
    if (chess960Game && (!strcmp(word, "O-O") || !strcmp(word, "O-O-O"))) return true;
    return (length == 4 || length == 5) && square(word) && square(word + 2);
}

void goCommand(const char*) {
    forceMode = 0;
    if (engineReplied) return;
    if (!engineMove()) return;
    printMove(lastMove);
    engineMode->announceEnd(true);
}

void forceCommand(const char*) { forceMode = 1; }

void memoryCommand(const char* line) {
    sscanf(line, "memory %i", &memoryMB);
    ttResize();
}

void resultCommand(const char* line) {
    char result[256];
    sscanf(line, "result %255s", result);  // read and not used
    if (lastScore > 29900 && shown(engineMode->mateClaim)) fputs(engineMode->mateClaim, stdout);
}

// new starts a game of chess: a front end names another game after it.
void xboardNewCommand(const char* line) {
    chess960Game = castlingAsOO = false;
    newCommand(line);
    searchDepth = DEFAULT_SEARCH_DEPTH;
}

// "variant fischerandom" or "variant normal", after new: the initial
// position again under that game's castling, whose Chess960 moves are
// written O-O and O-O-O. A setboard may follow with the game's start.
void xboardVariantCommand(const char* line) {
    char name[256] = "";
    sscanf(line, "variant %255s", name);
    const bool fischer = strcmp(name, "fischerandom") == 0;
    if (!fischer && strcmp(name, "normal") != 0) {
        printf("Error (unsupported variant): %s\n", name);
        return;
    }
    chess960Game = castlingAsOO = fischer;
    const int force = forceMode;
    newGame();
    startGameFlow();
    forceMode = force;
}

void xboardGoCommand(const char*) {
    forceMode = 0;
    if (setupRefused || !engineMove()) return;
    printMove(lastMove);
    engineMode->announceEnd(true);
}

void xboardSetboardCommand(const char* line) {
    // The engine keeps the position it had, but the front end's board is
    // another: it takes no move and makes none until the next set-up.
    if (!isChessPosition(line)) {
        printf("tellusererror Illegal position\n");
        setupRefused = true;
        return;
    }
    const int force = forceMode;
    setUpStandardGame(line);
    startGameFlow();
    forceMode = force;
}

void undoCommand(const char*) { takeBack(1); }
void removeCommand(const char*) { takeBack(2); }

void xboardMemoryCommand(const char* line) {
    int megabytes = 0;
    if (sscanf(line, "memory %i", &megabytes) == 1) memoryMB = ttFittingMegabytes(megabytes);
    ttResize();
}

void resetGameFlow() {
    forceMode = 0;
    engineReplied = 0;
    setupRefused = false;
}
