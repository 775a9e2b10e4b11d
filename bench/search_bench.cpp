// Search benchmark and signature: a depth-9 search of the initial position
// from an empty 64 MB table, no book. The node count changes only when the
// search's behaviour changes. Run by hand: build/search_bench64 [depth].
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "board/attacks.h"
#include "board/game.h"
#include "board/movetext.h"
#include "board/position.h"
#include "driver/mode.h"
#include "engine/game.h"
#include "search/search.h"
#include "search/tt.h"

int main(int argc, char** argv) {
    const int depth = argc > 1 ? atoi(argv[1]) : 9;
    initSliderTables();
    initLeaperTables();
    chooseMode(false);  // the console's thinking lines, as before the search printed through a report
    ttResize();
    setupPosition(INITIAL_POSITION);
    bookEnabled = 0;
    npsEstimate = measuredNps = 1000000.0;
    moveTimeBudget = 1e9;
    auto start = std::chrono::steady_clock::now();
    Move m = rootSearch(gameBoard, gamePieces, sideToMove, depth, 0);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char text[6];
    moveText(m, text);
    printf("depth %d: move %s score %d, %u nodes in %.3f s, %.0f nodes/s\n", depth, text, lastScore, nodeCount, seconds,
           nodeCount / seconds);
    return 0;
}
