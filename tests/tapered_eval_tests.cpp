// The strong profile's evaluation: colour symmetry, the pawn table against a
// fresh count, and facts of the game the terms must keep.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "board/game.h"
#include "board/movegen.h"
#include "eval/tapered.h"
#include "test_support.h"

namespace {

PawnTable table;

// The game position's score for the side to move.
int sideScore() {
    const int white = evaluateTapered(gameBoard, gamePieces, sideToMove, 0, gamePly, table);
    return sideToMove == WHITE ? white : -white;
}

// The FEN with colours swapped and ranks turned: the same position for the other side.
std::string mirrored(const std::string& fen) {
    std::string placement, side, castling, passant;
    std::istringstream in(fen);
    in >> placement >> side >> castling >> passant;
    std::vector<std::string> ranks;
    std::istringstream r(placement);
    for (std::string rank; std::getline(r, rank, '/');) ranks.insert(ranks.begin(), rank);
    std::string out;
    for (std::string rank : ranks) {
        for (char& c : rank) c = char(isupper(c) ? tolower(c) : toupper(c));
        out += (out.empty() ? "" : "/") + rank;
    }
    std::string rights;
    for (char c : castling) rights += c == '-' ? '-' : char(isupper(c) ? tolower(c) : toupper(c));
    std::string ep = passant;
    if (ep.size() == 2) ep[1] = char('1' + ('8' - ep[1]));
    return out + (side == "w" ? " b " : " w ") + rights + " " + ep + " 0 1";
}

TEST(TaperedEvaluation, ColourSymmetry) {
    const char* const fens[] = {
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
        "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 0 1",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "2r3k1/pp3pp1/4p2p/3pP3/3P2Q1/P4N2/1q3PPP/R5K1 b - - 0 1",
        "8/5pk1/6p1/3P4/2P5/1K6/8/8 w - - 0 1",      // passed pawns
        "8/8/3k4/8/3K4/4B3/4N3/8 w - - 0 1",         // a bare king against bishop and knight
        "8/2b5/5k2/5p2/5P2/4K3/2B5/8 w - - 0 1",     // bishops of one colour
        "8/3b4/5k2/5p2/5P2/4K3/2B5/8 b - - 0 1",     // of opposite colours
        "6k1/5ppp/8/8/3N4/8/5PPP/3R2K1 w - - 0 1",
        "r2q1rk1/pP3ppp/8/3pP3/8/8/P4PPP/R2Q1RK1 w - - 0 1",
        "4k3/8/8/8/8/8/8/4K2R w K - 0 1",
        "3r2k1/p4ppp/1p6/2pN4/2P5/1P4P1/P4P1P/3R2K1 b - - 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        setUpFen(fen);
        const int score = sideScore();
        setUpFen(mirrored(fen));
        EXPECT_EQ(sideScore(), score) << mirrored(fen);
    }
}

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
