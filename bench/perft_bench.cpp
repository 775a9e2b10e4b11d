// Times the depth-5 count from the initial position (5072213 positions) and
// prints positions per second. Run by hand: build/perft_bench64, build/perft_bench32.
#include <chrono>
#include <cstdio>

#include "board/attacks.h"
#include "board/game.h"
#include "board/position.h"
#include "driver/selftest.h"
#include "engine/game.h"
#include "search/limits.h"

int main() {
    initSliderTables();
    initLeaperTables();
    setupPosition(INITIAL_POSITION);
    searchDepth = 5;
    nodeCount = 0;
    auto start = std::chrono::steady_clock::now();
    perft(gameBoard, gamePieces, sideToMove, 0, 0);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("perft 5: %u positions in %.3f s, %.0f positions/s\n", nodeCount, seconds, nodeCount / seconds);
    return nodeCount == 5072213u ? 0 : 1;
}
