#include "driver/thinking.h"

#include <cstdio>

#include "board/movetext.h"
#include "board/position.h"
#include "board/rounding.h"
#include "driver/mode.h"
#include "search/limits.h"

namespace {

// "#NPS: %f" with the speed estimate, then the column line; both are debug
// lines in the front-end mode.
void printSearchHeader() {
    if (!debugLinesShown) return;
    printf("#NPS: %f\n", npsEstimate);
    fputs(engineMode->columnLine, stdout);
}

// "depth score centiseconds nodes " and the move text.
void printThinkingLine(const SearchLine& line) {
    printf("%i %i %i %lu ", line.depth, engineMode->thinkingScore(line.score), toInteger(line.seconds * 100),
           (unsigned long)line.nodes);
    printMoveLine(line.move);
}

// Output is flushed at the end of every search.
void flushOutput() { fflush(stdout); }

}  // namespace

const SearchReport ThinkingReport = {printSearchHeader, printThinkingLine, flushOutput};
