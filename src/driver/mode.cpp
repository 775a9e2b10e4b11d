#include "driver/mode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <cstdlib>

#include "board/castling.h"
#include "board/position.h"
#include "book/polyglot.h"
#include "driver/clock.h"
#include "driver/gameflow.h"
#include "driver/input.h"
#include "driver/listen.h"
#include "driver/selftest.h"
#include "driver/thinking.h"
#include "engine/rules.h"
#include "engine/strength.h"
#include "eval/evaluate.h"
#include "eval/network/embedded.h"
#include "search/limits.h"
#include "search/threads.h"
#include "search/tt.h"

namespace {

// ---------------------------------------------------------------------------
// The console engine.

void printConsoleBanner() {
    printf("\nTarnok 0181 KW, a chess engine for xboard front ends and the console\n");
    printf("magic bitboards, alpha-beta with a transposition table, Polyglot book\n\n");
}

void keepBudget() {}  // level and time have set it already
void sayNothing(bool) {}
void nothingAfter() {}
int plainScore(int score) { return score; }

const EngineMode ConsoleMode = {nullptr,
                                0,
                                false,
                                ignoreWord,
                                promptAndReadLine,
                                nothingAfter,
                                true,
                                printConsoleBanner,
                                speedCheck,
                                keepBudget,
                                ttResize,
                                sayNothing,
                                true,
                                plainScore,
                                printFirstMove,
                                "depth score time nodes move\n",
                                nullptr,
                                "\neval score = %i\n",
                                "\ncomputer mates\n"};

// ---------------------------------------------------------------------------
// The front-end mode. What differs from the console engine, and why:
// - no prompt, nothing but "#" lines before the hand-shake, which is
//   answered at once, and no speed check: the clock ends the searches, not
//   a node budget (useFrontEndSearch);
// - the input is read while the engine thinks (driver/listen.h): "?" moves
//   at once, quit ends at once, a line that changes the game ends the search
//   without a move; analysis, pondering, hint, bk, post and nopost exist;
// - the feature list of the protocol (ping, analysis, options, no colour
//   commands, smp); "rejected debug" turns the "#" lines off; cores sets
//   the threads the search runs on (the console engine has one);
// - lines are read whole (driver/input.h), and one too long to be read is
//   refused with the protocol's error line;
// - command words match exactly; a coordinate move is a user move with or
//   without "usermove" (front ends of the protocol's first version send it
//   bare); an unknown command gets the protocol's error line; the words
//   front ends send that the engine has no use for are taken in silence;
// - new also removes the depth limit and starts a game of chess; variant
//   fischerandom after it makes the game Chess960 (castling read from X-FEN
//   or Shredder letters, sent and taken as O-O and O-O-O, no book); go moves
//   whenever it is sent; setboard keeps force mode, refuses what is not a
//   chess position and reads castling and en passant as standard FEN; undo,
//   remove and ping exist;
// - memory never gives a larger table than asked for, and a new game clears
//   the table it has instead of making a new one;
// - the clock reads the increment, sudden death and st, and ends a search by
//   a hard deadline;
// - the engine says when a game has ended by rule: mate or stalemate, and
//   after its own move the draws of the fifty-move rule, a threefold
//   repetition and insufficient material;
// - thinking lines come only after post (the front ends that show them send
//   post or nopost; one that sends neither may take their moves for moves),
//   give mate scores in the protocol's form and the line the engine expects,
//   and the engine's own text lines begin with "#"; a "#" line after each
//   search gives its time and nodes;
// - depth is taken as sd, the word of older front ends.

void printXboardBanner() {
    printf("# Tarnok 0181 KW, a chess engine for xboard front ends and the console\n");
    printf("# magic bitboards, alpha-beta with a transposition table, Polyglot book\n");
}

// After the start-up: the front ends' search, and the input read from now on
// while the engine thinks.
void startListening() {
    useFrontEndSearch();
    searchStoppable = true;
    checkpointListener = listenWhileThinking;
    startInputReader();
}

bool readQueuedLine(std::string& line) {
    fflush(stdout);
    while (takeInputLine(line)) {
        if (!isOverlongLine(line)) return true;
        refuseOverlongLine(line);
    }
    // The reader may still hold its queue: end without waiting for anything.
    std::_Exit(0);
}

void xboardQuitCommand(const char*) {
    fflush(stdout);
    std::_Exit(0);
}

const char* const XboardFeatures =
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
    "feature variants=\"normal,fischerandom\"\n";

// What a user sets in a front end's engine dialog: whether to use the book,
// the classic search instead of the strong one, which book, and a button
// that empties the table.
void xboardProtoverCommand(const char*) {
    fputs(XboardFeatures, stdout);
    printf("feature option=\"Use Book -check %d\"\n", bookEnabled ? 1 : 0);
    printf("feature option=\"Classic search -check %d\"\n", classicSearchChosen() ? 1 : 0);
    printf("feature option=\"Book File -file %s\"\n", bookPath());
    printf("feature option=\"MultiPV -spin %d 1 %d\"\n", searchLines, MAX_SEARCH_LINES);
    printf("feature option=\"Strength (Elo) -spin %d %d %d\"\n", playingStrength, LEAST_STRENGTH, FULL_STRENGTH);
    printf("feature option=\"EvalFile -file %s\"\n", EMBEDDED_NETWORK_NAME);
    printf("feature option=\"Clear Hash -button\"\n");
    printf("feature done=1\n");
    fflush(stdout);
}

// "option NAME=VALUE", or "option NAME" for a button.
void optionCommand(const char* line) {
    const char* name = line + strlen("option");
    while (*name == ' ' || *name == '\t') name++;
    char value[256] = "";
    const char* equals = strchr(name, '=');
    if (equals) {
        size_t n = 0;
        for (const char* c = equals + 1; *c && *c != '\n' && *c != '\r' && n < sizeof value - 1; c++) value[n++] = *c;
        value[n] = 0;
    }
    const size_t nameLength = equals ? size_t(equals - name) : strcspn(name, "\r\n");
    auto named = [&](const char* option) { return nameLength == strlen(option) && strncmp(name, option, nameLength) == 0; };
    if (named("Use Book") && equals) {
        bookEnabled = atoi(value) != 0;
    } else if (named("Classic search") && equals) {
        chooseClassicSearch(atoi(value) != 0);
    } else if (named("MultiPV") && equals) {
        searchLines = std::clamp(atoi(value), 1, MAX_SEARCH_LINES);
    } else if (named("Strength (Elo)") && equals) {
        playingStrength = std::clamp(atoi(value), LEAST_STRENGTH, FULL_STRENGTH);
    } else if (named("Book File") && equals) {
        if (!value[0]) {
            closeBook();
        } else if (!openBookFile(value) && debugLinesShown) {
            printf("# cannot open book %s; playing without a book\n", value);
        }
    } else if (named("EvalFile") && equals) {
        std::string reason;
        if (!useNetworkFile(value, reason)) printf("Error (network refused: %s): EvalFile\n", reason.c_str());
    } else if (named("Clear Hash")) {
        ttClear();
    } else {
        printf("Error (unknown option): %.*s\n", int(nameLength), name);
    }
}

// "cores N": the next searches run on N threads, at most one a processor.
// Without a number it leaves them as they are.
void xboardCoresCommand(const char* line) {
    int cores = 0;
    if (sscanf(line, "cores %d", &cores) == 1) searchThreads = std::clamp(cores, 1, availableProcessors());
}

// "accepted FEATURE" and "rejected FEATURE": only debug output can be refused
// to any effect (moves are taken with or without usermove).
void featureReplyCommand(const char* line) {
    char answer[256] = "", feature[256] = "";
    if (sscanf(line, "%255s %255s", answer, feature) == 2 && strcmp(feature, "debug") == 0)
        debugLinesShown = strcmp(answer, "accepted") == 0;
}

void pingCommand(const char* line) {
    char word[256] = "";
    if (sscanf(line, "ping %255s", word) == 1)
        printf("pong %s\n", word);
    else
        printf("pong\n");
}

// "depth N" is older front ends' word for "sd N" (GNOME Chess sends it): the
// same line is carried out as sd.
void depthCommand(const char* line) {
    const char* number = strstr(line, "depth") + strlen("depth");
    handleLine((std::string("sd") + number).c_str());
}

// The user's move in coordinate form is judged (and refused) as a usermove is.
void moveOrUnknownWord(const char*, const char* word) {
    if (isMoveWord(word))
        answerUserMove(word);
    else
        printf("Error (unknown command): %s\n", word);
}

const char* const ResultLines[] = {
    nullptr,
    "1-0 {White mates}\n",
    "0-1 {Black mates}\n",
    "1/2-1/2 {Stalemate}\n",
    "1/2-1/2 {Draw by fifty move rule}\n",
    "1/2-1/2 {Draw by repetition}\n",
    "1/2-1/2 {Insufficient material}\n",
};

// Draws are claimed only in the position after the engine's own move: one
// that arose from the opponent's move is the opponent's to claim, and the
// engine plays on.
void announceResult(bool afterEngineMove) {
    if (const GameEnd end = gameEnd(afterEngineMove)) fputs(ResultLines[end], stdout);
}

// Mate in N moves is 100000 + N, mated in N moves -100000 - N.
int protocolScore(int score) {
    const int moves = mateMoves(score);
    return moves > 0 ? 100000 + moves : moves < 0 ? -100000 + moves : score;
}

const Command XboardCommands[] = {
    {"xboard", EXACT, ignoreCommand},  // the mode is on from the start
    {"protover", EXACT, xboardProtoverCommand},
    {"accepted", EXACT, featureReplyCommand},
    {"rejected", EXACT, featureReplyCommand},
    {"ping", EXACT, pingCommand},
    {"new", EXACT, xboardNewCommand},
    {"variant", EXACT, xboardVariantCommand},
    {"go", EXACT, xboardGoCommand},
    {"setboard", EXACT, xboardSetboardCommand},
    {"undo", EXACT, undoCommand},
    {"remove", EXACT, removeCommand},
    {"memory", EXACT, xboardMemoryCommand},
    {"cores", EXACT, xboardCoresCommand},
    {"level", EXACT, xboardLevelCommand},
    {"st", EXACT, stCommand},
    {"time", EXACT, xboardTimeCommand},
    {"quit", EXACT, xboardQuitCommand},
    {"analyze", EXACT, analyzeCommand},
    {"exit", EXACT, exitCommand},
    {"exclude", EXACT, excludeCommand},
    {"include", EXACT, excludeCommand},
    {".", EXACT, statusCommand},
    {"hard", EXACT, hardCommand},
    {"easy", EXACT, easyCommand},
    {"post", EXACT, postCommand},
    {"nopost", EXACT, nopostCommand},
    {"hint", EXACT, hintCommand},
    {"bk", EXACT, bookCommand},
    {"option", EXACT, optionCommand},
    {"depth", EXACT, depthCommand},
    // Sent by front ends, of no use to this engine: the opponent's name and
    // rating, the server, draw offers (declined by silence), move now when
    // the engine is not thinking.
    {"computer", EXACT, ignoreCommand},
    {"name", EXACT, ignoreCommand},
    {"rating", EXACT, ignoreCommand},
    {"ics", EXACT, ignoreCommand},
    {"draw", EXACT, ignoreCommand},
    {"?", EXACT, ignoreCommand},
};

const EngineMode XboardMode = {XboardCommands,
                               int(sizeof XboardCommands / sizeof XboardCommands[0]),
                               true,
                               moveOrUnknownWord,
                               readQueuedLine,
                               thinkOnWhileIdle,
                               false,
                               printXboardBanner,
                               startListening,
                               prepareXboardClock,
                               ttClear,
                               announceResult,
                               false,
                               protocolScore,
                               printExpectedLine,
                               "# depth score time nodes move\n",
                               "# search: %d ms, %llu nodes\n",
                               "# eval score = %i\n",
                               "# computer mates\n"};

}  // namespace

const EngineMode* engineMode = &ConsoleMode;

void chooseMode(bool xboard) {
    if (xboard) castleByTheLaws(true);
    engineMode = xboard ? &XboardMode : &ConsoleMode;
    xboardMode = xboard;  // no prompt
    searchReport = &ThinkingReport;
}
