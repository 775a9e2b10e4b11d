// The strong profile's evaluation: the pawn table against a fresh count, and
// facts of the game the terms must keep (its colour symmetry, in both builds,
// is tests/eval_symmetry.cpp).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "board/game.h"
#include "board/movegen.h"
#include "eval/tapered.h"
#include "test_support.h"

namespace {

PawnTable table;

// After every move of a few games of random moves the table's structure is
// the one a fresh count gives.
TEST(TaperedEvaluation, PawnTableKeepsWhatItCounted) {
    std::mt19937 random(20261222);
    clearPawnTable(table);
    for (int game = 0; game < 20; game++) {
        setUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
        for (int ply = 0; ply < 120; ply++) {
            Move list[MAX_MOVES];
            const int count = generateMoves(gameBoard, gamePieces, list, sideToMove, lastMove);
            if (count == 0) break;
            playUserMove(list[random() % unsigned(count)]);
            const uint64_t white = gameBoard[WHITE] & gameBoard[PAWN], black = gameBoard[BLACK] & gameBoard[PAWN];
            const PawnStructure& kept = probePawns(table, white, black);
            const PawnStructure fresh = scorePawns(white, black);
            ASSERT_EQ(kept.mg, fresh.mg);
            ASSERT_EQ(kept.eg, fresh.eg);
            ASSERT_EQ(kept.passed[WHITE], fresh.passed[WHITE]);
            ASSERT_EQ(kept.passed[BLACK], fresh.passed[BLACK]);
        }
    }
}

// Each case: the first position must score better (for White) than the second.
TEST(TaperedEvaluation, FactsOfTheGame) {
    struct Case {
        const char* better;
        const char* worse;
        const char* why;
    };
    const Case cases[] = {
        {"6k1/8/2P5/1P6/8/8/8/6K1 w - - 0 1", "6k1/8/8/8/8/1PP5/8/6K1 w - - 0 1",
         "a protected passed pawn on the sixth is worth more than pawns on the third"},
        {"r4rk1/ppp2ppp/8/8/8/8/PPP2PPP/R4RK1 w - - 0 1", "r4rk1/ppp2ppp/8/8/8/8/PPP3PP/R4RK1 w - - 0 1",
         "an exposed king scores worse than a sheltered one"},
        {"4k3/8/8/8/8/8/PPP5/4K3 w - - 0 1", "4k3/8/8/8/8/P7/P1P5/4K3 w - - 0 1", "doubled and isolated pawns"},
        {"4k3/8/8/8/8/8/8/3RK2R w - - 0 1", "4k3/pppppppp/8/8/8/8/PPPPPPPP/3RK2R w - - 0 1",
         "rooks on open files"},
        {"4k3/8/8/8/8/8/8/2BBK3 w - - 0 1", "4k3/8/8/8/8/8/8/2NBK3 w - - 0 1", "the bishop pair"},
        {"k7/8/8/8/8/8/8/4K2Q w - - 0 1", "8/8/8/3k4/8/8/8/4K2Q w - - 0 1",
         "a bare king is driven to the edge: the edge is worse for it than the centre"},
        {"4k3/8/8/8/8/8/4P3/4K2R w - - 0 1", "4k3/8/8/8/8/8/4P3/4KN2 w - - 0 1", "a rook is worth more than a knight"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        setUpFen(c.better);
        const int better = evaluateTapered(gameBoard, gamePieces, sideToMove, 0, 0, table);
        setUpFen(c.worse);
        const int worse = evaluateTapered(gameBoard, gamePieces, sideToMove, 0, 0, table);
        EXPECT_GT(better, worse);
    }
    // What cannot be won counts for little: a knight up and no pawns.
    setUpFen("4k3/8/8/8/8/8/8/3NK3 w - - 0 1");
    EXPECT_LT(evaluateTapered(gameBoard, gamePieces, sideToMove, 0, 0, table), 50);
}

}  // namespace
