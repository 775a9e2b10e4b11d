#include "driver/thinking.h"

#include <cstdio>

#include "board/movetext.h"
#include "board/position.h"
#include "board/rounding.h"
#include "driver/mode.h"
#include "engine/lines.h"
#include "search/limits.h"
#include "search/threads.h"

namespace {

// The front end's last word on the thinking output, if any.
enum PostWord { NO_WORD, POST_SAID, NOPOST_SAID };
PostWord postWord = NO_WORD;

// The longest line a thinking line shows.
constexpr int SHOWN_LINE_MOVES = 24;

// "#NPS: %f" with the speed estimate, then the column line; both are debug
// lines in the front-end mode.
void printSearchHeader() {
    if (!debugLinesShown || !thinkingShown()) return;
    printf("#NPS: %f\n", npsEstimate);
    fputs(engineMode->columnLine, stdout);
}

// "depth score centiseconds nodes " and the moves.
void printThinkingLine(const SearchLine& line) {
    if (!thinkingShown()) return;
    printf("%i %i %i %llu ", line.depth, engineMode->thinkingScore(line.score), toInteger(line.seconds * 100),
           (unsigned long long)line.nodes);
    engineMode->printLineMoves(line);
}

// The mode's line of the search's time and nodes; output is flushed at the
// end of every search.
void endSearchOutput() {
    if (engineMode->searchEndLine && debugLinesShown)
        printf(engineMode->searchEndLine, searchEndMs - searchStartMs, (unsigned long long)searchNodeTotal());
    fflush(stdout);
}

}  // namespace

const SearchReport ThinkingReport = {printSearchHeader, printThinkingLine, endSearchOutput};

bool thinkingShown() { return postWord == NO_WORD ? engineMode->thinkingAtStart : postWord == POST_SAID; }
void postCommand(const char*) { postWord = POST_SAID; }
void nopostCommand(const char*) { postWord = NOPOST_SAID; }
void resetThinking() { postWord = NO_WORD; }

void printFirstMove(const SearchLine& line) { printMoveLine(line.move); }

void printExpectedLine(const SearchLine& line) {
    // A fail-high comes while its move stands made on the board: the line
    // behind it is not known yet.
    Move moves[SHOWN_LINE_MOVES] = {line.move};
    const int count = line.failHigh ? 1 : searchedLine(line, moves, SHOWN_LINE_MOVES);
    for (int i = 0; i < count; i++) {
        char text[6];
        moveText(moves[i], text);
        printf(i + 1 < count ? "%s " : "%s\n", text);
    }
    fflush(stdout);
}
