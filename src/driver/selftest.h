// Self-tests: the start-up speed check, "perft" and the "test" suite.
#pragma once

#include "board/types.h"

// Counts every position of the tree below (and including) this one into
// nodeCount, down to depth searchDepth.
void perft(uint64_t* board, uint64_t* pieces, int side, int depth, Move previousMove);

// The positions depth plies below this one (the leaves alone, as published
// perft counts are), counted on the board without a search: 1 at depth 0.
// Every promotion counts, as in the published counts (the console's perft
// counts the engine's own moves, the queen alone).
uint64_t perftLeaves(uint64_t* board, uint64_t* pieces, int side, int depth, Move previousMove);

// Measures the search speed on the current position into measuredNps.
void speedCheck();

// Both end the process after their report.
[[noreturn]] void perftCommand(const char* line);
[[noreturn]] void testCommand(const char* line);
