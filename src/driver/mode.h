// The engine's two behaviours. Started without arguments it is the console
// engine; started with --xboard it follows the xboard protocol where the two
// differ. Every difference is an entry of EngineMode, chosen once at start-up;
// mode.cpp lists them all.
#pragma once

#include <string>

#include "driver/commands.h"
#include "search/report.h"

struct EngineMode {
    const Command* commands;  // rows tried before the console's table: the commands that differ
    int commandCount;
    bool exactWords;  // the console's table matched word for word (no command found inside a longer word)
    void (*otherWord)(const char* line, const char* word);  // a first word that no row matches
    // The next line (the console's at most 255 characters); false at the end of input.
    bool (*readLine)(std::string& line);
    void (*afterLine)();  // after each line carried out
    bool uciOnFirstLine;  // a first line "uci" turns the engine to the UCI mode
    void (*printBanner)();
    void (*finishStartUp)();   // after the initial position is shown (the console: the speed check)
    void (*prepareClock)();    // before each search for a move: the move's budget and deadline
    void (*clearTable)();      // after each set-up
    // After the engine's move (afterEngineMove) or when it has none: what
    // the mode says of a game that has ended by rule.
    void (*announceEnd)(bool afterEngineMove);
    bool thinkingAtStart;      // thinking lines shown before any post or nopost
    int (*thinkingScore)(int score);  // a search score as the thinking lines print it
    void (*printLineMoves)(const SearchLine& line);  // the moves that end a thinking line
    const char* columnLine;    // the second header line of the thinking output
    const char* searchEndLine;  // after a search, with its milliseconds and nodes; none in the console
    const char* evalLine;      // after the answer to a user move, with the score
    const char* mateClaim;     // the answer to result after the engine has found a mate
};

extern const EngineMode* engineMode;

// The mode's entries, and its thinking output as the search's report.
void chooseMode(bool xboard);
