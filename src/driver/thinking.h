// The search's thinking output: the header of a search and one line for each
// finished iteration or root fail-high.
#pragma once

#include "board/types.h"

// "#NPS: %f" with the speed estimate, then the column line.
void printSearchHeader();
// "depth score centiseconds nodes " and the move text, the time taken from
// elapsedSeconds and the nodes from nodeCount.
void printThinkingLine(int depth, int score, Move move);
