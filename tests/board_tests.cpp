// Board model, attack tables, position key, make/unmake and move generation.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "board/castling.h"
#include "driver/selftest.h"
#include "search/limits.h"
#include "test_support.h"

namespace {

class BoardTest : public ::testing::Test {
  protected:
    void SetUp() override { initEngineTables(); }
};

TEST_F(BoardTest, MoveWordAndBitHelpers) {
    Move e2e4 = packMove(12, 28, 28, PAWN, PAWN, EMPTY, 15);
    EXPECT_EQ(e2e4, 0x3e089c70cull);
    EXPECT_EQ(setMoveScore(e2e4, 1500), 0x1773e089c70cull);
    EXPECT_EQ(setMoveScore(e2e4, -5), 0xffffffefe089c70cull);
    EXPECT_EQ(moveScore(setMoveScore(e2e4, 1500)), 1500);
    EXPECT_EQ(moveScore(setMoveScore(e2e4, -5)), -5);
    EXPECT_EQ(moveScore(setMoveScore(e2e4, -32000)), -32000);
    EXPECT_EQ(packMove(4, 6, 6, KING, KING, EMPTY, 15), 0x3e1dc6184ull);
    EXPECT_TRUE(sameMove(e2e4, setMoveScore(e2e4 & ~(15ull << 30), 77)));
    EXPECT_FALSE(sameMove(e2e4, packMove(12, 20, 20, PAWN, PAWN, EMPTY, 15)));
    EXPECT_EQ(moveTo(e2e4), 28);

    EXPECT_EQ(SetMask[64], 0u);
    EXPECT_EQ(ClearMask[64], ~0ull);
    EXPECT_EQ(SetMask[63], 1ull << 63);
    EXPECT_EQ(lowestSquare(1ull << 63), 63);
    uint64_t set = (1ull << 3) | (1ull << 40);
    EXPECT_EQ(popLowestSquare(set), 3);
    EXPECT_EQ(set, 1ull << 40);
    EXPECT_EQ(popCount(~0ull), 64);
    EXPECT_EQ(popCount(0), 0);

    Board board = {};
    board[BOARD_RIGHTS] = 15;
    clearKingSideRight(board, BLACK);
    EXPECT_EQ(board[BOARD_RIGHTS], 11u);
    board[BOARD_RIGHTS] = 15;
    clearQueenSideRight(board, WHITE);
    EXPECT_EQ(board[BOARD_RIGHTS], 13u);
}

TEST_F(BoardTest, StepTables) {
    const int a1 = 0, a2 = 8, h2 = 15, e4 = 28, h8 = 63;
    EXPECT_EQ(LeaperFrom[LEAP_KNIGHT][a1], SetMask[17] | SetMask[10]);
    EXPECT_EQ(LeaperFrom[LEAP_KING][h8], SetMask[62] | SetMask[54] | SetMask[55]);
    EXPECT_EQ(LeaperFrom[LEAP_WHITE_ATTACK][a2], SetMask[17]);
    EXPECT_EQ(LeaperFrom[LEAP_WHITE_ATTACK][h2], SetMask[22]);
    EXPECT_EQ(LeaperTo[LEAP_WHITE_ATTACK][e4], SetMask[19] | SetMask[21]);
    EXPECT_EQ(LeaperTo[LEAP_BLACK_ATTACK][e4], SetMask[35] | SetMask[37]);
    for (int s = 0; s < 64; s++) {
        EXPECT_EQ(LeaperFrom[LEAP_NONE][s], 0u);
        if (rankOf(s) == 7) {
            EXPECT_EQ(LeaperFrom[LEAP_WHITE_PUSH][s], 0u);
        }
        if (rankOf(s) == 0) {
            EXPECT_EQ(LeaperFrom[LEAP_BLACK_PUSH][s], 0u);
        }
        EXPECT_EQ(LeaperFrom[LEAP_KNIGHT][s], LeaperTo[LEAP_KNIGHT][s]);
        EXPECT_EQ(LeaperFrom[LEAP_KING][s], LeaperTo[LEAP_KING][s]);
    }
}

TEST_F(BoardTest, SliderTableLayout) {
    EXPECT_EQ(popCount(RookMask[0]), 12);
    EXPECT_EQ(popCount(RookMask[27]), 10);
    EXPECT_EQ(popCount(BishopMask[27]), 9);
    EXPECT_EQ(popCount(BishopMask[0]), 6);
    EXPECT_EQ(RookOffset[1], 4096);
    EXPECT_EQ(RookOffset[2], 6144);
    EXPECT_EQ(BishopOffset[1], 64);
    EXPECT_EQ(BishopOffset[2], 96);
    EXPECT_EQ(RookOffset[63] + (1 << (64 - RookShift[63])), ROOK_TABLE_SIZE);
    EXPECT_EQ(BishopOffset[63] + (1 << (64 - BishopShift[63])), BISHOP_TABLE_SIZE);
    EXPECT_EQ(RookMagic[0], 0x0a8002c000108020ull);
    EXPECT_EQ(RookMagic[1], 0x4440200140003000ull);
    EXPECT_EQ(RookMagic[2], 0x8080200010011880ull);
    EXPECT_EQ(RookMagic[63], 0x410201ce5c030092ull);
    EXPECT_EQ(BishopMagic[0], 0x0440049104032280ull);
    EXPECT_EQ(BishopMagic[1], 0x1021023c82008040ull);
    EXPECT_EQ(BishopMagic[63], 0x0a08520292120600ull);
}

TEST_F(BoardTest, SliderLookupsMatchRayWalk) {
    EXPECT_EQ(popCount(rookAttacks(0, 0)), 14);
    EXPECT_EQ(rookAttacks(0, SetMask[24]), SetMask[8] | SetMask[16] | SetMask[24] | 0xfeull);
    EXPECT_EQ(bishopAttacks(27, ~0ull), SetMask[18] | SetMask[20] | SetMask[34] | SetMask[36]);
    EXPECT_EQ(popCount(queenAttacks(27, 0)), 27);
    std::mt19937_64 random(7);
    for (int s = 0; s < 64; s++)
        for (int i = 0; i < 300; i++) {
            uint64_t occupancy = random() & random();
            ASSERT_EQ(rookAttacks(s, occupancy), slowSliderAttacks(s, occupancy, true)) << s;
            ASSERT_EQ(bishopAttacks(s, occupancy), slowSliderAttacks(s, occupancy, false)) << s;
        }
}

// The 32-bit build's multipliers, checked here in whichever build runs the
// tests: every subset of every square's mask lands inside the square's block
// of 2^bits entries, and subsets that share an entry share their attack set,
// so the block filled from them answers every occupancy exactly.
TEST_F(BoardTest, ThirtyTwoBitSliderIndexIsExact) {
    for (int rook = 0; rook <= 1; rook++)
        for (int s = 0; s < 64; s++) {
            const uint64_t mask = rook ? RookMask[s] : BishopMask[s];
            const uint32_t* magic = rook ? RookMagic32[s] : BishopMagic32[s];
            const int bits = popCount(mask);
            std::vector<uint64_t> block(size_t(1) << bits, 0);
            uint64_t subset = 0;
            do {  // every subset of the mask, the empty one first
                const uint32_t entry = sliderIndex32(subset, magic, bits);
                ASSERT_LT(entry, block.size()) << s;
                const uint64_t reached = slowSliderAttacks(s, subset, rook);
                if (!block[entry]) block[entry] = reached;
                ASSERT_EQ(block[entry], reached) << (rook ? "rook " : "bishop ") << s << " " << subset;
                subset = (subset - mask) & mask;
            } while (subset);
        }
}

// Published perft counts, at depths where no promotion is reachable and the
// console's stricter castling rule refuses nothing the laws allow. Castling
// fields are positional ("KQkq" with "-" for an absent right).
struct PerftCase {
    const char* fen;
    int depth;
    uint32_t leaves;
};

TEST_F(BoardTest, PerftFromInitialPositionCountsEveryPosition) {
    setUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    int saved = searchDepth;
    searchDepth = 5;
    nodeCount = 0;
    perft(gameBoard, gamePieces, sideToMove, 0, 0);
    searchDepth = saved;
    EXPECT_EQ(nodeCount, 5072213u);
}

TEST_F(BoardTest, PublishedPerftCounts) {
    const PerftCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4, 197281},
        // En passant and discovered checks along the rank arise inside the tree.
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w ---- - 0 1", 5, 674624},
        // Pins of developed pieces, no rights.
        {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w ---- - 0 10", 3, 89890},
        // Castling both ways, en passant, many checks.
        // Checks by queen and knight against a lone king.
        {"8/8/2k5/5q2/5n2/8/5K2/8 b ---- - 0 1", 4, 23527},
        // Castling inside the tree, one side each.
        {"5k2/8/8/8/8/8/8/4K2R w K--- - 0 1", 6, 661072},
        {"3k4/8/8/8/8/8/8/R3K3 w -Q-- - 0 1", 6, 803711},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 1, 48},
    };
    for (const PerftCase& c : cases) {
        setUpFen(c.fen);
        EXPECT_EQ(countLeaves(c.depth), c.leaves) << c.fen;
    }
}

// The console refuses a castling whose rook, or on the queen side b-file
// square, is attacked; the front ends castle by the laws and count the
// published totals. Each line: the console's count, then the laws'.
TEST_F(BoardTest, CastlingByTheConsolesTestOrByTheLaws) {
    struct Case {
        const char* fen;
        int depth;
        uint32_t console, laws;
    };
    const Case cases[] = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2, 2035, 2039},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97656, 97862},
        // The h1 rook and the b-file square attacked, the king's squares free:
        // 2 king moves, 10 and 3 rook moves and, by the laws, both castlings.
        {"4k3/8/8/8/8/8/1r5r/R3K2R w KQ-- - 0 1", 1, 15, 17},
    };
    for (const bool laws : {false, true})
        for (const Case& c : cases) {
            castleByTheLaws(laws);
            setUpFen(c.fen);
            EXPECT_EQ(countLeaves(c.depth), laws ? c.laws : c.console) << c.fen << (laws ? " by the laws" : "");
        }
    castleByTheLaws(false);
}

TEST_F(BoardTest, PublishedKeys) {
    setUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(gameBoard[BOARD_KEY], 0x463b96181691fc9cull);
    EXPECT_EQ(GameHistory[0], 0x463b96181691fc9cull);
    playMoves({"e2e4"});
    EXPECT_EQ(gameBoard[BOARD_KEY], 0x823c9b50fd114196ull);
    EXPECT_EQ(positionKey(gameBoard, sideToMove, lastMove), 0x823c9b50fd114196ull);
    playMoves({"d7d5", "e4e5", "f7f5"});
    EXPECT_EQ(gameBoard[BOARD_KEY], 0x22a48b5a8e47ff78ull);
    EXPECT_EQ(positionKey(gameBoard, sideToMove, lastMove), 0x22a48b5a8e47ff78ull);
    // After a rook is captured on its corner, as the GNU Chess book stores
    // the positions (Debian's gnuchess-book): without that corner's right.
    setUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    playMoves({"d2d4", "d7d5", "c2c4", "d5c4", "g1f3", "a7a6", "e2e4", "b7b5", "a2a4", "c8b7", "a4b5", "a6b5", "a1a8"});
    EXPECT_EQ(gameBoard[BOARD_KEY], 0xcb9d2b9df8c67e92ull);
    setUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    playMoves({"g1f3", "g8f6", "g2g3", "g7g6", "b2b4", "f8g7", "c1b2", "c7c6", "f1g2", "a7a5", "a2a3", "a5b4", "a3b4",
               "a8a1"});
    EXPECT_EQ(gameBoard[BOARD_KEY], 0x93a4c3bf3965ba8eull);
    // A double step beside a pawn on the neighbouring rank's far edge adds nothing.
    setUpFen("4k3/8/8/p7/8/8/7P/4K3 w - - 0 1");
    uint64_t before = positionKey(gameBoard, BLACK, 0);
    playMoves({"h2h4"});
    EXPECT_EQ(gameBoard[BOARD_KEY] ^ pieceKey(PAWN, WHITE, 15) ^ pieceKey(PAWN, WHITE, 31), before);
    uint64_t key = gameBoard[BOARD_KEY];
    toggleSideKey(gameBoard);
    toggleSideKey(gameBoard);
    EXPECT_EQ(gameBoard[BOARD_KEY], key);
}

// Random games with full update: the key always equals the key computed from
// scratch, and unmaking restores every Board word and PieceMap entry. Some
// promotions are turned into under-promotions, which only user moves make.
TEST_F(BoardTest, RandomGamesKeepKeyAndRestoreOnUnmake) {
    const char* starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w ---- - 0 1",
        "r3k2r/1P4P1/8/3pP3/8/8/1p4p1/R3K2R w KQkq - 0 1",
    };
    std::mt19937 random(12345);
    for (const char* fen : starts)
        for (int game = 0; game < 25; game++) {
            setUpFen(fen);
            for (int ply = 0; ply < 150; ply++) {
                Move list[MAX_MOVES];
                int count = generateMoves(gameBoard, gamePieces, list, sideToMove, lastMove);
                if (count == 0) break;
                Move m = list[random() % count];
                if (moveNewPiece(m) == QUEEN && movePiece(m) == PAWN && random() % 2)
                    m = promotingTo(m, KNIGHT + int(random() % 3));
                Board savedBoard;
                PieceMap savedPieces;
                memcpy(savedBoard, gameBoard, sizeof savedBoard);
                memcpy(savedPieces, gamePieces, sizeof savedPieces);
                makeMove(gameBoard, gamePieces, m, sideToMove, 1, lastMove);
                ASSERT_TRUE(positionConsistent(gameBoard, gamePieces));
                ASSERT_EQ(gameBoard[BOARD_KEY], positionKey(gameBoard, sideToMove ^ 1, m)) << textOf(m);
                unmakeMove(gameBoard, gamePieces, m, sideToMove, 1, savedBoard[BOARD_KEY]);
                ASSERT_EQ(memcmp(savedBoard, gameBoard, sizeof savedBoard), 0) << textOf(m);
                ASSERT_EQ(memcmp(savedPieces, gamePieces, sizeof savedPieces), 0) << textOf(m);
                // The search's take-back puts the same words back.
                makeMove(gameBoard, gamePieces, m, sideToMove, 1, lastMove);
                takeBackMove(gameBoard, gamePieces, m, sideToMove, savedBoard[BOARD_KEY], savedBoard[BOARD_SCORE]);
                ASSERT_EQ(memcmp(savedBoard, gameBoard, sizeof savedBoard), 0) << textOf(m);
                ASSERT_EQ(memcmp(savedPieces, gamePieces, sizeof savedPieces), 0) << textOf(m);
                makeMove(gameBoard, gamePieces, m, sideToMove, 1, lastMove);
                lastMove = m;
                sideToMove ^= 1;
            }
        }
}

TEST_F(BoardTest, CastlingMovesTheRookAndClearsRights) {
    setUpFen("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1");
    Move castle = findMove("e1g1");
    ASSERT_NE(castle, 0u);
    EXPECT_EQ(moveScore(castle), CASTLE_SCORE);
    makeMove(gameBoard, gamePieces, castle, WHITE, 1, 0);
    EXPECT_EQ(gamePieces[7], uint64_t(EMPTY));
    EXPECT_EQ(gamePieces[4], uint64_t(EMPTY));
    EXPECT_EQ(gamePieces[5], uint64_t(ROOK));
    EXPECT_EQ(gamePieces[6], uint64_t(KING));
    EXPECT_EQ(gameBoard[BOARD_RIGHTS], uint64_t(CASTLE_BK | CASTLE_BQ));
    sideToMove = BLACK;
    lastMove = castle;
    Move queenSide = findMove("e8c8", castle);
    ASSERT_NE(queenSide, 0u);
    makeMove(gameBoard, gamePieces, queenSide, BLACK, 1, castle);
    EXPECT_EQ(gamePieces[59], uint64_t(ROOK));
    EXPECT_EQ(gamePieces[56], uint64_t(EMPTY));
    EXPECT_EQ(gameBoard[BOARD_KEY], positionKey(gameBoard, WHITE, queenSide));
    EXPECT_EQ(gameBoard[BOARD_RIGHTS], 0u);
}

// A side's rights go when its king or a rook leaves home, and a corner's
// right goes when whatever stands there is captured; the key follows the
// rights and unmaking gives back every word.
TEST_F(BoardTest, RightsChangeWhenKingOrRookLeavesHomeOrACornerIsTaken) {
    struct Case {
        const char* fen;
        const char* move;
        uint64_t rightsAfter;
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a2", 13},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8", 5},   // both queen-side rights: one rook leaves, one is taken
        {"r3k2r/8/8/8/8/8/4K3/R6R w -Qkq - 0 1", "e2e1", 14},  // king stepping from e2: no change
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "h8h1", 10},
        // each corner taken by a piece that is not a rook
        {"r3k2r/8/8/8/8/1n6/8/R3K2R b KQkq - 0 1", "b3a1", 13},
        {"5k2/p3p1pp/8/7R/B1B5/8/6b1/4K2R b K--- - 0 1", "g2h1", 0},
        {"r3k2r/8/8/8/8/8/6B1/R3K2R w KQkq - 0 1", "g2a8", 7},
        {"r3k2r/6P1/8/8/8/8/8/R3K2R w KQkq - 0 1", "g7h8q", 11},  // promoting there
        {"r3k2r/8/8/8/8/8/6B1/R3K2R w KQ-- - 0 1", "g2a8", 3},    // no right left on that corner: no change
    };
    for (const Case& c : cases) {
        setUpFen(c.fen);
        const Move m = findMove(c.move);
        ASSERT_NE(m, 0u) << c.move;
        Board savedBoard;
        PieceMap savedPieces;
        memcpy(savedBoard, gameBoard, sizeof savedBoard);
        memcpy(savedPieces, gamePieces, sizeof savedPieces);
        makeMove(gameBoard, gamePieces, m, sideToMove, 1, 0);
        EXPECT_EQ(gameBoard[BOARD_RIGHTS], c.rightsAfter) << c.fen << " " << c.move;
        EXPECT_EQ(gameBoard[BOARD_KEY], positionKey(gameBoard, sideToMove ^ 1, m)) << c.fen << " " << c.move;
        unmakeMove(gameBoard, gamePieces, m, sideToMove, 1, savedBoard[BOARD_KEY]);
        EXPECT_EQ(memcmp(savedBoard, gameBoard, sizeof savedBoard), 0) << c.fen << " " << c.move;
        EXPECT_EQ(memcmp(savedPieces, gamePieces, sizeof savedPieces), 0) << c.fen << " " << c.move;
    }
    // A rook coming back to its corner does not bring the right back, whether
    // it left the corner or was captured there.
    setUpFen("4k3/8/8/8/8/8/8/R3K3 w -Q-- - 0 1");
    playMoves({"a1a2", "e8d8", "a2a1"});
    EXPECT_EQ(gameBoard[BOARD_RIGHTS], 0u);
    struct Line {
        const char* fen;
        const char* moves[3];
        const char* castling;
    };
    const Line lines[] = {
        {"5k2/p3p1pp/8/7R/B1B5/8/6b1/4K2R b K--- - 0 1", {"g2h1", "h5h1", "a7a6"}, "e1g1"},
        {"r3k3/r7/1N6/8/8/8/8/4K3 w ---q - 0 1", {"b6a8", "a7a8", "e1e2"}, "e8c8"},
    };
    for (const Line& l : lines) {
        setUpFen(l.fen);
        for (const char* move : l.moves) playMoves({move});
        EXPECT_EQ(gameBoard[BOARD_RIGHTS], 0u) << l.fen;
        EXPECT_EQ(findMove(l.castling, lastMove), 0u) << l.fen;
        Move list[MAX_MOVES];
        const int count = generateQuiets(gameBoard, gamePieces, list, sideToMove);
        for (int i = 0; i < count; i++) EXPECT_NE(textOf(list[i]), l.castling) << l.fen;
    }
}

TEST_F(BoardTest, EnPassantAndPromotionMakeAndUnmake) {
    setUpFen("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
    playMoves({"d7d5"});
    Move ep = findMove("e5d6", lastMove);
    ASSERT_NE(ep, 0u);
    EXPECT_EQ(moveCaptureSquare(ep), 35);
    EXPECT_EQ(moveScore(ep), EN_PASSANT_SCORE);
    uint64_t key = gameBoard[BOARD_KEY], score = gameBoard[BOARD_SCORE];
    makeMove(gameBoard, gamePieces, ep, WHITE, 1, lastMove);
    EXPECT_EQ(gamePieces[35], uint64_t(EMPTY));
    EXPECT_FALSE(gameBoard[BLACK] & SetMask[35]);
    EXPECT_FALSE(gameBoard[PAWN] & SetMask[35]);
    EXPECT_EQ(gamePieces[43], uint64_t(PAWN));
    unmakeMove(gameBoard, gamePieces, ep, WHITE, 1, key);
    EXPECT_EQ(gameBoard[BOARD_KEY], key);
    EXPECT_EQ(gameBoard[BOARD_SCORE], score);
    // No en passant without the double step just made.
    EXPECT_EQ(findMove("e5d6", 0), 0u);

    setUpFen("8/4P3/8/8/8/8/k7/4K3 w - - 0 1");
    Move promotion = findMove("e7e8q");
    ASSERT_NE(promotion, 0u);
    EXPECT_EQ(moveScore(promotion), 1045);
    Move list[MAX_MOVES];
    int count = generateMoves(gameBoard, gamePieces, list, WHITE, 0);
    int pawnMoves = 0;
    for (int i = 0; i < count; i++) pawnMoves += movePiece(list[i]) == PAWN;
    EXPECT_EQ(pawnMoves, 1);
    makeMove(gameBoard, gamePieces, promotion, WHITE, 1, 0);
    EXPECT_FALSE(gameBoard[PAWN] & SetMask[52]);
    EXPECT_TRUE(gameBoard[QUEEN] & SetMask[60]);
}

TEST_F(BoardTest, InitialMoveOrder) {
    setUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    Move list[MAX_MOVES];
    ASSERT_EQ(generateMoves(gameBoard, gamePieces, list, WHITE, 0), 20);
    // Equal scores keep generation order: piece code, origin, target.
    const char* expected[] = {"b1c3", "g1f3", "d2d4", "e2e4", "b1a3", "g1h3"};
    for (int i = 0; i < 6; i++) EXPECT_EQ(textOf(list[i]), expected[i]) << i;
    EXPECT_EQ(moveScore(list[0]), 60);
    EXPECT_EQ(moveScore(list[2]), 18);
    EXPECT_EQ(moveScore(list[4]), 10);
    const char* last[] = {"a2a3", "b2b3", "g2g3", "h2h3"};
    for (int i = 0; i < 4; i++) EXPECT_EQ(textOf(list[16 + i]), last[i]);
    EXPECT_EQ(moveScore(list[19]), 2);
}

TEST_F(BoardTest, StableSortKeepsGenerationOrderOfEqualScores) {
    Move list[MAX_MOVES];
    const int scores[] = {5, 10000, -5, 5, 1500, 5, -5};
    for (int i = 0; i < 7; i++) list[i] = setMoveScore(packMove(uint64_t(i), 1, 1, PAWN, PAWN, EMPTY, 0), scores[i]);
    sortMoves(list, 7);
    const int order[] = {1, 4, 0, 3, 5, 2, 6};
    for (int i = 0; i < 7; i++) EXPECT_EQ(moveFrom(list[i]), order[i]) << i;
    EXPECT_LT(compareMoveScores(list[0], list[1]), 0);
}

// Every length a list can have, with scores drawn so that ties are rare,
// common or everywhere (and at the ends of the score range): the order must
// be the stable order by descending score.
TEST_F(BoardTest, SortMatchesStableSortAtEveryLength) {
    struct ScoreRange {
        const char* name;
        int low, high;
    };
    const ScoreRange ranges[] = {
        {"full range", -32768, 32767}, {"small deltas", -60, 60}, {"few values", -2, 2}, {"one value", 7, 7}};
    std::mt19937 random(2027);
    for (const ScoreRange& range : ranges) {
        std::uniform_int_distribution<int> score(range.low, range.high), extreme(0, 9);
        for (int count = 0; count <= MAX_MOVES; count++) {
            for (int round = 0; round < 8; round++) {
                Move list[MAX_MOVES];
                for (int i = 0; i < count; i++) {
                    const int value = extreme(random) ? score(random) : (random() & 1 ? 32767 : -32768);
                    // The body says where the move stood, so any change of order shows.
                    list[i] = setMoveScore(uint64_t(i) | uint64_t(random()) << 8, value);
                }
                std::vector<Move> expected(list, list + count);
                std::stable_sort(expected.begin(), expected.end(),
                                 [](Move a, Move b) { return moveScore(a) > moveScore(b); });
                sortMoves(list, count);
                ASSERT_EQ(std::vector<Move>(list, list + count), expected) << range.name << ", " << count << " moves";
            }
        }
    }
}

TEST_F(BoardTest, LegalityPinsAndCastlingRule) {
    // The knight on e3 is pinned: no legal moves for it, but the staged generators keep them.
    setUpFen("4k3/4r3/8/8/8/4N3/8/4K3 w - - 0 1");
    Move list[MAX_MOVES];
    int count = generateMoves(gameBoard, gamePieces, list, WHITE, 0);
    for (int i = 0; i < count; i++) EXPECT_NE(movePiece(list[i]), KNIGHT);
    count = generateQuiets(gameBoard, gamePieces, list, WHITE);
    int knightMoves = 0;
    for (int i = 0; i < count; i++) knightMoves += movePiece(list[i]) == KNIGHT;
    EXPECT_EQ(knightMoves, 8);
    // A king never steps onto an attacked square.
    setUpFen("4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
    count = generateMoves(gameBoard, gamePieces, list, WHITE, 0);
    std::vector<std::string> kingMoves;
    for (int i = 0; i < count; i++) kingMoves.push_back(textOf(list[i]));
    std::sort(kingMoves.begin(), kingMoves.end());
    EXPECT_EQ(kingMoves, (std::vector<std::string>{"e1d2", "e1e2", "e1f2"}));

    // En passant that would expose the king along the rank is refused by both generators.
    setUpFen("8/8/8/8/k2p3R/8/4P3/4K3 w - - 0 1");
    playMoves({"e2e4"});
    EXPECT_EQ(findMove("d4e3", lastMove), 0u);
    EXPECT_EQ(generateCaptures(gameBoard, gamePieces, list, BLACK, lastMove), 0);
    // The search's test of a made move sees it too, though the pawn is not pinned.
    const Move enPassant = packMove(27, 20, 28, PAWN, PAWN, PAWN, gameBoard[BOARD_RIGHTS]);
    const uint64_t suspects = moveSuspects(gameBoard, BLACK, 0);
    EXPECT_FALSE(suspects & SetMask[27]);
    makeMove(gameBoard, gamePieces, enPassant, BLACK, 0, 0);
    EXPECT_EQ(exposesKing(gameBoard, BLACK, suspects, enPassant), 1);
    unmakeMove(gameBoard, gamePieces, enPassant, BLACK, 0, 0);

    struct CastleCase {
        const char* fen;
        const char* move;
        bool generated;
    };
    const CastleCase cases[] = {
        {"4k3/8/8/8/8/8/8/4K2R w K--- - 0 1", "e1g1", true},
        {"4k3/8/8/8/8/8/8/4K2R w ---- - 0 1", "e1g1", false},   // no right
        {"4k2r/8/8/8/8/8/8/4K2R w K--- - 0 1", "e1g1", false},  // rook attacked on h1
        {"4k3/8/8/8/8/8/8/R3K3 w -Q-- - 0 1", "e1c1", true},
        {"4k3/8/8/8/8/5b2/8/R3K3 w -Q-- - 0 1", "e1c1", false},  // b1 attacked
        {"4k3/8/8/8/8/8/8/RN2K3 w -Q-- - 0 1", "e1c1", false},   // b1 occupied
        {"4k3/8/8/8/8/8/5n2/4K2R w K--- - 0 1", "e1g1", false},  // only the rook's square h1 attacked
        {"4k3/8/8/8/8/8/8/4K1NR w K--- - 0 1", "e1g1", false},   // g1 occupied
        {"4k3/8/8/8/8/8/8/4K2R w K--- - 0 1", "e1c1", false},    // no queen-side rook
        {"4k3/8/8/8/8/8/4r3/4K2R w K--- - 0 1", "e1g1", false},  // in check
    };
    for (const CastleCase& c : cases) {
        setUpFen(c.fen);
        EXPECT_EQ(findMove(c.move) != 0, c.generated) << c.fen;
    }
}

// The legal list without any shortcut: every staged move (the captures, en
// passant among them, and the quiet moves) made on the board and kept when
// the king is not attacked, sorted by descending score and, among equal
// scores, in the generator's order: piece code, square, target; en passant
// after those, then castling on the king's side and on the queen's side.
std::vector<Move> movesTriedOnTheBoard(int side, Move previousMove) {
    Move staged[2 * MAX_MOVES];
    int count = generateCaptures(gameBoard, gamePieces, staged, side, previousMove);
    count += generateQuiets(gameBoard, gamePieces, staged + count, side);
    // The search's shortcut looks at the board only for the suspects' moves.
    const uint64_t suspects = moveSuspects(gameBoard, side, inCheck(gameBoard, side));
    std::vector<Move> legal;
    for (int i = 0; i < count; i++) {
        makeMove(gameBoard, gamePieces, staged[i], side, 0, 0);
        const int exposed = inCheck(gameBoard, side);
        EXPECT_EQ(exposesKing(gameBoard, side, suspects, staged[i]), exposed) << textOf(staged[i]);
        if (!exposed) legal.push_back(staged[i]);
        unmakeMove(gameBoard, gamePieces, staged[i], side, 0, 0);
    }
    auto order = [](Move m) {
        const bool castles = movePiece(m) == KING && std::abs(moveTo(m) - moveFrom(m)) == 2;
        const int special = moveCaptureSquare(m) != moveTo(m) ? 1 : castles ? 2 + (moveTo(m) < moveFrom(m)) : 0;
        return std::make_tuple(-moveScore(m), special, movePiece(m), moveFrom(m), moveTo(m));
    };
    std::sort(legal.begin(), legal.end(), [&](Move a, Move b) { return order(a) < order(b); });
    return legal;
}

// Random games from positions full of checks, pins and en passant: the
// generator's legality shortcuts (pins, king steps, answers to a check) give
// exactly the list of moves tried on the board, the mate test agrees, and so
// does the search's test of a made move.
TEST_F(BoardTest, LegalListEqualsMovesTriedOnTheBoard) {
    const char* starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w ---- - 0 1",
        "r3k2r/1P4P1/8/3pP3/8/8/1p4p1/R3K2R w KQkq - 0 1",
        "4k3/8/8/2q1r1b1/8/2N1B1R1/8/4K3 w - - 0 1",  // queens, rooks and bishops round two bare kings
        "3qk3/8/8/8/8/8/8/3QK3 w - - 0 1",
        "4k3/4q3/8/8/8/8/4Q3/K2K4 w - - 0 1",  // two white kings: tried on the board
    };
    std::mt19937 random(2026);
    int checks = 0, positions = 0;
    for (const char* fen : starts)
        for (int game = 0; game < 40; game++) {
            setUpFen(fen);
            for (int ply = 0; ply < 120; ply++) {
                const std::vector<Move> expected = movesTriedOnTheBoard(sideToMove, lastMove);
                Move list[MAX_MOVES];
                const int count = generateMoves(gameBoard, gamePieces, list, sideToMove, lastMove);
                ASSERT_EQ(std::vector<Move>(list, list + count), expected) << fen << " ply " << ply;
                ASSERT_EQ(countLegalMoves(gameBoard, gamePieces, sideToMove, lastMove), count);
                ASSERT_EQ(hasLegalMove(gameBoard, gamePieces, sideToMove, lastMove), count > 0);
                positions++;
                checks += inCheck(gameBoard, sideToMove);
                if (count == 0) break;
                const Move m = list[random() % count];
                makeMove(gameBoard, gamePieces, m, sideToMove, 1, lastMove);
                lastMove = m;
                sideToMove ^= 1;
            }
        }
    EXPECT_GT(checks, positions / 20);  // the comparison saw many answers to a check
}

TEST_F(BoardTest, NoMovesGiveCountZero) {
    setUpFen("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");  // stalemate
    Move list[MAX_MOVES];
    EXPECT_EQ(generateMoves(gameBoard, gamePieces, list, BLACK, 0), 0);
    setUpFen("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");  // mate
    EXPECT_EQ(generateMoves(gameBoard, gamePieces, list, BLACK, 0), 0);
}

// A set-up may put far more pieces on the board than a game can: the
// generators still stay inside the list.
TEST_F(BoardTest, GeneratorsStayInsideTheListOnAbsurdPositions) {
    setUpFen("QQQQQQQQ/Q6Q/Q6Q/Q6Q/Q6Q/Q6Q/Q6Q/QQQQQQQK w - - 0 1");
    Move list[MAX_MOVES + 16];
    for (int i = 0; i < MAX_MOVES + 16; i++) list[i] = 0xdeadull;
    int count = generateQuiets(gameBoard, gamePieces, list, WHITE);
    EXPECT_EQ(count, MAX_MOVES);
    count = generateMoves(gameBoard, gamePieces, list, WHITE, 0);
    EXPECT_EQ(count, MAX_MOVES);
    for (int i = MAX_MOVES; i < MAX_MOVES + 16; i++) EXPECT_EQ(list[i], 0xdeadull);
    EXPECT_TRUE(positionConsistent(gameBoard, gamePieces));
}

}  // namespace
