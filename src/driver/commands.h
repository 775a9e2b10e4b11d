// The command loop: one command per line from standard input.
#pragma once

// Carries out one input line (at most 255 characters and the terminator).
void handleLine(const char* line);

// Prompts (outside xboard mode), reads and carries out lines until a command
// or the end of input ends the process.
[[noreturn]] void commandLoop();
