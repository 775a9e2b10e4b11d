// The front-end mode's input. A thread of its own reads standard input line
// by line, in the pieces the console's reader cuts (at most 255 characters),
// into a queue, so that the engine hears a line while it thinks: the search
// looks at the queue at its checkpoints, the command loop takes from it.
#pragma once

#include <string>

// Starts the reading; once, before the first line is wanted.
void startInputReader();

// The next line, waiting for one; false once the input has ended and every
// line read has been taken.
bool takeInputLine(char line[256]);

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
