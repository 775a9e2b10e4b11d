// The strong profile's evaluation is the same for either colour: a position
// and its mirror image (colours swapped, ranks turned) score the same for the
// side to move. A program of its own, without GoogleTest, so that it runs in
// the 32-bit build as well as the 64-bit one; it prints each position that
// differs and fails.
#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "eval/tapered.h"
#include "mirror_fen.h"
#include "test_support.h"

namespace {

PawnTable table;

// The game position's score for the side to move.
int sideScore() {
    const int white = evaluateTapered(gameBoard, gamePieces, sideToMove, 0, gamePly, table);
    return sideToMove == WHITE ? white : -white;
}

const char* const Positions[] = {
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "2r3k1/pp3pp1/4p2p/3pP3/3P2Q1/P4N2/1q3PPP/R5K1 b - - 0 1",
    "8/5pk1/6p1/3P4/2P5/1K6/8/8 w - - 0 1",   // passed pawns
    "8/8/3k4/8/3K4/4B3/4N3/8 w - - 0 1",      // a bare king against bishop and knight
    "8/2b5/5k2/5p2/5P2/4K3/2B5/8 w - - 0 1",  // bishops of one colour
    "8/3b4/5k2/5p2/5P2/4K3/2B5/8 b - - 0 1",  // of opposite colours
    "6k1/5ppp/8/8/3N4/8/5PPP/3R2K1 w - - 0 1",
    "r2q1rk1/pP3ppp/8/3pP3/8/8/P4PPP/R2Q1RK1 w - - 0 1",
    "4k3/8/8/8/8/8/8/4K2R w K - 0 1",
    "3r2k1/p4ppp/1p6/2pN4/2P5/1P4P1/P4P1P/3R2K1 b - - 0 1",
};

}  // namespace

int main() {
    int differences = 0;
    for (const char* fen : Positions) {
        setUpFen(fen);
        const int score = sideScore();
        const std::string other = mirrored(fen);
        setUpFen(other);
        const int otherScore = sideScore();
        if (otherScore != score) {
            printf("%s scores %d, its mirror image %s %d\n", fen, score, other.c_str(), otherScore);
            differences++;
        }
    }
    printf("%s: %zu positions, %d differences\n", differences ? "FAILED" : "passed",
           sizeof Positions / sizeof *Positions, differences);
    return differences ? 1 : 0;
}
