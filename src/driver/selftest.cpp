/*
 * Counts move-tree nodes, times a search for nodes per second, and searches six test positions to
 * a fixed depth. The speed check and the two commands work on the global board and the search's
 * global settings, so each sets the limits it needs first. The speed check returns with its
 * measurement stored, while the commands end the process and restore nothing.
 */
#include "driver/selftest.h"

#include <cstdio>
#include <cstdlib>

#include "board/game.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "board/position.h"
#include "board/rounding.h"
#include "book/polyglot.h"
#include "driver/gameflow.h"
#include "engine/game.h"
#include "search/search.h"
#include "search/tt.h"

namespace {

// The first six positions of the Bratko-Kopec test with their key moves.
struct SuiteRow {
    const char* position;
    const char* printed;
    // Only this move decides whether a row counts as found; the text in printed is shown whatever
    // the search returns.
    Move expected;
};

// Squares count from a1 = 0 along the ranks, file + 8 * rank: d6 is 3 + 8 * 5 = 43 and d1 is 3,
// the first row's key move.
const SuiteRow Suite[6] = {
    {"setboard 1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b ---- - 0 1", "searched: d6d1\n",
     packMove(43, 3, 3, QUEEN, QUEEN, EMPTY, 0)},
    {"setboard 3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w ---- - 0 1", "searched: d5\n",
     packMove(27, 35, 35, PAWN, PAWN, EMPTY, 0)},
    {"setboard 2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b ---- - 0 1", "searched: f6f5\n",
     packMove(45, 37, 37, PAWN, PAWN, EMPTY, 0)},
    {"setboard rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq - 0 1", "searched: e5e6\n",
     packMove(36, 44, 44, PAWN, PAWN, EMPTY, 0)},
    {"setboard r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w ---- - 0 1", "searched: c3d5\n",
     packMove(18, 35, 35, KNIGHT, KNIGHT, EMPTY, 0)},
    {"setboard 2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1P5/8 w ---- - 0 1", "searched: g5g6\n",
     packMove(38, 46, 46, PAWN, PAWN, EMPTY, 0)},
};

[[noreturn]] void endSelfTest() {
    ttRelease();
    if (bookEnabled) closeBook();
    fflush(stdout);
    exit(0);
}

}  // namespace

// Adds the nodes of every ply to nodeCount, the root included, with depth rising towards
// searchDepth. From the initial position searchDepth 2 gives 1 + 20 * (1 + 20) = 421. The caller
// sets searchDepth and clears nodeCount.
void perft(uint64_t* board, uint64_t* pieces, int side, int depth, Move previousMove) {
    // Each position of the last ply adds one and nothing else: one ply above
    // it, the count of the legal moves is all that is needed.
    if (depth + 1 == searchDepth) {
        nodeCount += 1 + uint32_t(countLegalMoves(board, pieces, side, previousMove));
        return;
    }
    Move list[MAX_MOVES];
    int count = generateMoves(board, pieces, list, side, previousMove);
    nodeCount++;
    // The depth test matters only when the first call already starts at searchDepth; deeper calls
    // return from the bulk count above.
    if (count == 0 || depth == searchDepth) return;
    for (int i = 0; i < count; i++) {
        makeMove(board, pieces, list[i], side, 0, previousMove);
        perft(board, pieces, side ^ 1, depth + 1, list[i]);
        // Moves are made on the one shared board, so each must be taken back with the same move
        // and side before the next is tried.
        unmakeMove(board, pieces, list[i], side, 0, 0);
    }
}

// Unlike perft, depth falls to zero and only the last ply is counted, as the return value: two
// plies from the initial position give 20 * 20 = 400, not 421.
uint64_t perftLeaves(uint64_t* board, uint64_t* pieces, int side, int depth, Move previousMove) {
    if (depth <= 0) return 1;
    if (depth == 1 && !mayPromote(board, side)) return uint64_t(countLegalMoves(board, pieces, side, previousMove));
    Move list[MAX_MOVES];
    const int count = generateLawfulMoves(board, pieces, list, side, previousMove);
    // Reached when mayPromote rules out the quick count; the length of the lawful list is then the
    // answer.
    if (depth == 1) return uint64_t(count);
    uint64_t leaves = 0;
    for (int i = 0; i < count; i++) {
        makeMove(board, pieces, list[i], side, 0, previousMove);
        leaves += perftLeaves(board, pieces, side ^ 1, depth - 1, list[i]);
        unmakeMove(board, pieces, list[i], side, 0, 0);
    }
    return leaves;
}

void speedCheck() {
    fputs("#NPS Check On System:...", stdout);
    nodeCount = 0;
    nodeBudget = 100000000.0;
    searchStartMs = clockMs();
    npsEstimate = 100000.0;
    moveTimeBudget = 1000000.0;
    bookEnabled = 0;
    elapsedSeconds = 0.0;
    // Each pass one ply deeper, until the passes together have run a whole second.
    for (int depth = 5; elapsedSeconds <= 0; depth++) {
        alphaBeta(gameBoard, gamePieces, sideToMove, depth, 0, lastMove, -SCORE_INFINITE, SCORE_INFINITE, 1, 1);
        // The start time is set once before the loop, so the elapsed time covers all passes
        // together.
        searchEndMs = clockMs();
        elapsedSeconds = double((searchEndMs - searchStartMs) / 1000);
    }
    // The loop ends only with elapsedSeconds above zero, so the divisor is never zero.
    measuredNps = nodeCount / elapsedSeconds;
    bookEnabled = 1;
    moveTimeBudget = 0.0;
    printf("NPS: %f\n", measuredNps);
}

void perftCommand(const char*) {
    nodeCount = 0;
    moveTimeBudget = 1000000.0;
    fputs("Doing Perft depth 5:\n", stdout);
    setupPosition(INITIAL_POSITION);
    printBoard(gameBoard, gamePieces);
    ttResize();
    searchDepth = 5;
    lastMove = 0;
    gamePly = 0;
    forceMode = 0;
    // perft reads its limit from searchDepth, set to 5 above. The total includes the inner plies,
    // so it is larger than the number of leaves.
    perft(gameBoard, gamePieces, sideToMove, 0, 0);
    printf("Nodecount:%lu \n", (unsigned long)nodeCount);
    endSelfTest();
}

void testCommand(const char*) {
    searchDepth = 9;
    npsEstimate = 100000.0;
    moveTimeBudget = 1000000.0;
    int found = 0;
    double totalSeconds = 0.0;
    uint32_t totalNodes = 0;
    for (int row = 0; row < 6; row++) {
        printf("Doing BK Test %02i:\n", row + 1);
        // Done before every row, ahead of the set-up and the search.
        ttResize();
        setupPosition(Suite[row].position);
        printBoard(gameBoard, gamePieces);
        gamePly = 0;
        lastMove = 0;
        const Move move = rootSearch(gameBoard, gamePieces, sideToMove, searchDepth, 0);
        fputs(Suite[row].printed, stdout);
        fputs("found:", stdout);
        printMove(move);
        printf("time: %f \n", elapsedSeconds);
        totalSeconds += elapsedSeconds;
        totalNodes += nodeCount;
        // Adds 1 for a match and 0 otherwise. The tally is only printed: the process ends with
        // status 0 whatever was found.
        found += sameMove(move, Suite[row].expected);
    }
    printf("\n\n");
    printf("total found: %i \n", found);
    printf("total seconds: %i \n", toInteger(totalSeconds));
    // The 32-bit sum, printed as the same number by both builds.
    printf("total nodes: %lli \n", (long long)totalNodes);
    printf("\n\n");
    endSelfTest();
}
