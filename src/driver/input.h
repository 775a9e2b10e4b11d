// The front-end modes' input. A thread of its own reads standard input line
// by line into a queue, so that the engine hears a line while it thinks: the
// search looks at the queue at its checkpoints, the command loop takes from it.
// The xboard mode reads in the pieces the console's reader cuts (at most 255
// characters); UCI's position command carries the whole game, so the UCI
// mode reads whole lines, up to WHOLE_LINE_LIMIT characters.
#pragma once

#include <cstddef>
#include <string>

// Some 10,000 moves of a game, far beyond any real one; only a line longer
// still arrives in pieces, so a flood without a line end cannot exhaust memory.
constexpr size_t WHOLE_LINE_LIMIT = 1 << 16;

// Starts the reading; once, before the first line is wanted.
void startInputReader(bool wholeLines);

// The next line, waiting for one; false once the input has ended and every
// line read has been taken. The first form gives at most 255 characters.
bool takeInputLine(char line[256]);
bool takeInputLine(std::string& line);

// Lines read and not yet taken: one atomic read, cheap enough for every checkpoint.
bool inputWaiting();

// For a harness that feeds the queue itself instead of the reader (the fuzz
// target): an empty queue that no reader fills, from which takeInputLine
// takes without waiting (false when nothing waits), and a line put in it as
// if read.
void feedInputByHand();
void queueInputLine(const char* line);

// The lines waiting, oldest first, each offered to visit while the queue is
// held; a line for which visit returns true is taken out. Afterwards,
// whether the input has ended behind them.
bool visitWaitingLines(bool (*visit)(const std::string& line));
