#include "driver/mode.h"

#include <cstdio>

#include "driver/clock.h"
#include "driver/gameflow.h"
#include "driver/selftest.h"
#include "driver/thinking.h"
#include "eval/evaluate.h"
#include "search/limits.h"

namespace {

// ---------------------------------------------------------------------------
// The console engine.

void printConsoleBanner() {
    printf("\nTarnok 0181 KW, a chess engine for xboard front ends and the console\n");
    printf("magic bitboards, alpha-beta with a transposition table, Polyglot book\n\n");
}

void keepBudget() {}  // level and time have set it already
int plainScore(int score) { return score; }

const EngineMode ConsoleMode = {
    nullptr, 0, printConsoleBanner, speedCheck, keepBudget, plainScore, "depth score time nodes move\n",
    "\neval score = %i\n", "\ncomputer mates\n"};

// ---------------------------------------------------------------------------
// The front-end mode. What differs from the console engine, and why:
// - no prompt, and nothing but "#" lines before the hand-shake, which is
//   answered at once: the speed check runs after the feature list, so the
//   front end never waits for it;
// - the feature list of the protocol (ping, no analysis, no colour commands);
// - go moves whenever it is sent; setboard keeps force mode; undo, remove and
//   ping exist; castling and en passant of a set-up are read as standard FEN;
// - the clock reads the increment, sudden death and st, and ends a search by
//   a hard deadline;
// - thinking lines give mate scores in the protocol's form, and the engine's
//   own text lines begin with "#".

void printXboardBanner() {
    printf("# Tarnok 0181 KW, a chess engine for xboard front ends and the console\n");
    printf("# magic bitboards, alpha-beta with a transposition table, Polyglot book\n");
}

// Without a measurement yet (no hand-shake has come), a speed well below the
// engine's: the deadline bounds the search either way.
constexpr double UNMEASURED_NPS = 250000.0;

void skipSpeedCheck() { measuredNps = npsEstimate = UNMEASURED_NPS; }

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
    "feature analyze=0\n"
    "feature colors=0\n"
    "feature reuse=1\n"
    "feature san=0\n"
    "feature debug=1\n"
    "feature nps=0\n"
    "feature variants=\"normal\"\n"
    "feature done=1\n";

void xboardProtoverCommand(const char*) {
    fputs(XboardFeatures, stdout);
    fflush(stdout);
    if (speedChecked) return;
    speedCheck();
    npsEstimate = measuredNps;
}

void pingCommand(const char* line) {
    char word[256] = "";
    if (sscanf(line, "ping %255s", word) == 1)
        printf("pong %s\n", word);
    else
        printf("pong\n");
}

// Scores this close to MATE_SCORE are mates, the distance in plies below it.
constexpr int MATE_SCORE_FLOOR = 29000;

// Mate in N moves is 100000 + N, mated in N moves -100000 - N.
int protocolScore(int score) {
    const int magnitude = score < 0 ? -score : score;
    if (magnitude < MATE_SCORE_FLOOR || magnitude > MATE_SCORE) return score;
    const int moves = (MATE_SCORE - magnitude + 1) / 2;
    return score > 0 ? 100000 + moves : -100000 - moves;
}

const Command XboardCommands[] = {
    {"xboard", EXACT, ignoreCommand},  // the mode is on from the start
    {"protover", CONTAINS, xboardProtoverCommand},
    {"ping", EXACT, pingCommand},
    {"go", EXACT, xboardGoCommand},
    {"setboard", EXACT, xboardSetboardCommand},
    {"undo", EXACT, undoCommand},
    {"remove", EXACT, removeCommand},
    {"level", EXACT, xboardLevelCommand},
    {"st", EXACT, stCommand},
    {"time", EXACT, xboardTimeCommand},
};

const EngineMode XboardMode = {XboardCommands,
                               int(sizeof XboardCommands / sizeof XboardCommands[0]),
                               printXboardBanner,
                               skipSpeedCheck,
                               prepareXboardClock,
                               protocolScore,
                               "# depth score time nodes move\n",
                               "# eval score = %i\n",
                               "# computer mates\n"};

}  // namespace

const EngineMode* engineMode = &ConsoleMode;

void chooseMode(bool xboard) {
    engineMode = xboard ? &XboardMode : &ConsoleMode;
    xboardMode = xboard;  // no prompt
    searchReport = &ThinkingReport;
}
