#include "driver/commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/clock.h"
#include "driver/gameflow.h"
#include "driver/mode.h"
#include "driver/selftest.h"
#include "driver/uci.h"
#include "engine/game.h"

int xboardMode = 0;

namespace {

const char* const FeatureLines =
    "feature myname=\"Tarnok 0181 KW\"\n"
    "feature reuse=1\n"
    "feature setboard=1\n"
    "feature memory=1\n"
    "feature smp=1\n"
    "feature usermove=1\n"
    "feature san=0\n"
    "feature time=1\n"
    "feature debug=1\n"
    "feature done=1\n";

void xboardCommand(const char*) {
    xboardMode = 1;
    fputs("feature done=0\n", stdout);
}
void protoverCommand(const char*) { fputs(FeatureLines, stdout); }
void quitCommand(const char*) { exit(0); }
void sdCommand(const char* line) { sscanf(line, "sd %i", &searchDepth); }
void coresCommand(const char* line) {
    int cores;
    sscanf(line, "cores %i", &cores);  // the engine searches on one thread
}

// Tested in this order; the first match is carried out.
const Command Commands[] = {
    {"perft", EXACT, perftCommand},
    {"test", EXACT, testCommand},
    {"xboard", EXACT, xboardCommand},
    {"protover", CONTAINS, protoverCommand},
    {"time", EXACT, timeCommand},
    {"otim", EXACT, otimCommand},
    {"level", EXACT, levelCommand},
    {"new", EXACT, newCommand},
    {"setboard", EXACT, setboardCommand},
    {"quit", EXACT, quitCommand},
    {"random", EXACT, ignoreCommand},
    {"force", EXACT, forceCommand},
    {"white", EXACT, ignoreCommand},
    {"black", EXACT, ignoreCommand},
    {"sd", EXACT, sdCommand},
    {"memory", EXACT, memoryCommand},
    {"cores", EXACT, coresCommand},
    {"go", EXACT, goCommand},
    {"result", EXACT, resultCommand},
    {"usermove", CONTAINS, usermoveCommand},
};

bool matches(const Command& command, const char* word, bool exactWords) {
    if (command.match == EXACT || exactWords) return strcmp(word, command.name) == 0;
    return strstr(word, command.name) != nullptr;
}

}  // namespace

void ignoreCommand(const char*) {}
void ignoreWord(const char*, const char*) {}

void handleLine(const char* line) {
    if (line[0] == '\n') return;
    char word[256] = "";
    // A line of blanks holds no word and does nothing.
    if (sscanf(line, "%255s", word) != 1) return;
    for (int i = 0; i < engineMode->commandCount; i++)
        if (matches(engineMode->commands[i], word, true)) {
            engineMode->commands[i].action(line);
            return;
        }
    for (const Command& command : Commands)
        if (matches(command, word, engineMode->exactWords)) {
            command.action(line);
            return;
        }
    engineMode->otherWord(line, word);
}

bool promptAndReadLine(std::string& line) {
    if (!xboardMode) fputs("> ", stdout);
    fflush(stdout);
    // A line longer than 255 characters arrives in pieces, each taken as a line.
    char piece[256];
    if (!fgets(piece, sizeof piece, stdin)) return false;
    line = piece;
    return true;
}

void commandLoop() {
    std::string text;
    for (bool first = true;; first = false) {
        if (!engineMode->readLine(text)) exit(0);
        const char* line = text.c_str();
        // A UCI front end starts the engine by its program file alone and
        // says "uci" first: the console engine turns to that mode. The prompt
        // is ended first, so that "id name" starts a line of its own.
        char word[256] = "";
        if (first && engineMode->uciOnFirstLine && sscanf(line, "%255s", word) == 1 && strcmp(word, "uci") == 0) {
            fputs("\n", stdout);
            runUci(line);
        }
        handleLine(line);
        engineMode->afterLine();
    }
}
