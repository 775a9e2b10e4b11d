// The command loop: one command per line from standard input.
#pragma once

#include <string>

// Set by "xboard" (and by the front-end mode from the start): no prompt.
extern int xboardMode;

enum MatchRule { EXACT, CONTAINS };

// A row of a command table: the first word of a line and what it does.
struct Command {
    const char* name;
    MatchRule match;
    void (*action)(const char* line);
};

// Carries out one input line: the mode's own rows are tried first, then the
// console engine's table.
void handleLine(const char* line);

// Reads and carries out lines until a command or the end of input ends the
// process.
[[noreturn]] void commandLoop();
// The console's reading: the prompt (outside xboard mode), then a line from
// standard input; the input is not read while the engine thinks.
bool promptAndReadLine(std::string& line);

// Commands that carry no action.
void ignoreCommand(const char* line);
// A line whose first word no command table knows: ignored.
void ignoreWord(const char* line, const char* word);
