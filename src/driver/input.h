// The front-end modes' input. A thread of its own reads standard input line
// by line into a queue, so that the engine hears a line while it thinks: the
// search looks at the queue at its checkpoints, the command loop takes from it.
// Lines are read whole, however long (UCI's position command carries the
// whole game), up to LINE_LIMIT characters not counting the line end: a
// longer line is refused whole, so that no part of it is ever taken for a
// command of its own, and a flood without a line end cannot exhaust memory.
// (The console reads its own input, in pieces of 255 characters.)
#pragma once

#include <cstddef>
#include <string>

// A megabyte: some 200,000 moves of a game, far beyond any real one.
constexpr size_t LINE_LIMIT = 1 << 20;

// Starts the reading; once, before the first line is wanted.
void startInputReader();

// The next line, waiting for one; false once the input has ended and every
// line read has been taken.
bool takeInputLine(std::string& line);

// A line longer than LINE_LIMIT comes out of the queue as a line of its own
// kind, which no real line can be (none holds a line end before its last
// character), holding only the line's first word: a mode answers it, once,
// and carries out nothing of it.
std::string overlongLine(const std::string& start);
bool isOverlongLine(const std::string& line);
// The overlong line's first word (at most OVERLONG_WORD characters).
constexpr size_t OVERLONG_WORD = 32;
std::string overlongLineWord(const std::string& line);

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
