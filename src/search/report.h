// The search's report: what it tells a front end while it runs. The search
// prints nothing itself; a front end installs the report that prints its own
// thinking output (or none).
#pragma once

#include <cstdint>

#include "board/types.h"

// One line of progress: a finished iteration, or a root move that has just
// beaten the best score so far (failHigh), before it is searched again with
// the full window; its score is then the score it beat.
struct SearchLine {
    int depth;
    int score;  // side to move's view
    Move move;
    bool failHigh;
    uint64_t nodes;  // counted so far, over all the search's threads
    double seconds;  // since the search began
    // The line the score stands for, from move on, when the search has
    // collected it (the strong profile); else none, and a front end may
    // read the line the table expects.
    const Move* line = nullptr;
    int lineLength = 0;
    int multipv = 0;   // the line's rank among several (searchLines), 0 when the search gives one
    int selDepth = 0;  // the farthest the strong profile's main search has gone from the root, 0 if not kept
};

struct SearchReport {
    void (*searchStarted)();                 // before the first iteration; not for a book move or no move
    void (*lineFound)(const SearchLine& line);
    void (*searchEnded)();                   // after the last iteration, when searchStarted was called
};

// Reports nothing: the search of a freshly started engine, of the tests and of
// the benchmarks unless they install another.
extern const SearchReport SilentReport;
extern const SearchReport* searchReport;
