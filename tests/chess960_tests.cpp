// Chess960 on the board: published perft counts, castling's edge cases, the
// castling fields read and written, and the 960 start positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "board/castling.h"
#include "board/startpositions.h"
#include "board/zobrist.h"
#include "driver/selftest.h"
#include "search/limits.h"
#include "test_support.h"

namespace {

class Chess960 : public ::testing::Test {
  protected:
    void SetUp() override { initEngineTables(); }
    void TearDown() override {
        chess960Game = false;
        castlingAsOO = false;
        setUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    }
    // A set-up as the front ends read it, in a Chess960 game.
    static void setUp960(const std::string& fen) {
        chess960Game = true;
        setUpStandardGame(("setboard " + fen).c_str());
    }
};

// Published counts (Chess960 perft tables), each also right one ply less.
TEST_F(Chess960, PublishedPerftCounts) {
    struct Case {
        const char* fen;
        int depth;
        uint64_t leaves;
    };
    const Case cases[] = {
        // king on g between its rooks on f and h: castling short, it stays where it is
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 5, 8146062},
        // the rook stands on its king's target: castling short, king and rook swap
        {"b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRKRB w GE - 1 9", 5, 6417013},
        // king on b beside its rook on a
        {"rk5r/pp4pp/8/8/8/8/PP4PP/RK5R w HAha - 0 1", 5, 2041642},
        // king on c: castling long, it stays, and a queen in the middle
        {"r1k4r/8/8/8/2q5/8/8/R1K4R w HAha - 0 1", 5, 2902496},
        // two rooks on the queen side, the right the inner one's
        {"1r3rkr/8/8/8/8/8/8/1R3RKR w HFhf - 0 1", 4, 567062},
        // Black's king on d8 and rook on c8 swap
        {"nnrkrbbq/pppp2pp/8/4pp2/4P3/P7/1PPPBPPP/NNKRR1BQ w c - 0 9", 4, 636041},
        // X-FEN letters: kq are the rooks on h8 and f8
        {"qbbnnrkr/2pp2pp/p7/1p2pp2/8/P3PP2/1PPP1KPP/QBBNNR1R w kq - 0 9", 4, 382958},
        {"qbbnnrkr/2pp2pp/p7/1p2pp2/8/P3PP2/1PPP1KPP/QBBNNR1R w hf - 0 9", 4, 382958},
        {"2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe - 1 9", 4, 667366},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setUp960(c.fen);
        EXPECT_EQ(perftLeaves(gameBoard, gamePieces, sideToMove, c.depth, lastMove), c.leaves);
        EXPECT_EQ(countLeaves(c.depth), c.leaves);
    }
}

// What the position holds once castling has been made on the board: the king
// and rook on their targets, the squares they left empty, the side's rights gone.
void expectCastled(int colour, int kingFrom, int rookFrom, int kingTo, int rookTo) {
    EXPECT_EQ(gamePieces[kingTo], uint64_t(KING));
    EXPECT_EQ(gamePieces[rookTo], uint64_t(ROOK));
    EXPECT_TRUE(gameBoard[colour] & gameBoard[KING] & SetMask[kingTo]);
    EXPECT_TRUE(gameBoard[colour] & gameBoard[ROOK] & SetMask[rookTo]);
    for (int s : {kingFrom, rookFrom})
        if (s != kingTo && s != rookTo) {
            EXPECT_EQ(gamePieces[s], uint64_t(EMPTY)) << s;
        }
    EXPECT_EQ(gameBoard[BOARD_RIGHTS] & ColourRights[colour], 0u);
    EXPECT_TRUE(positionConsistent(gameBoard, gamePieces));
}

TEST_F(Chess960, CastlingEdgeCases) {
    struct Case {
        const char* fen;
        const char* kingTakesRook;  // the castling as UCI writes it
        bool legal;
        const char* oo;  // O-O or O-O-O
        int kingTo, rookTo;
    };
    const int c1 = 2, d1 = 3, f1 = 5, g1 = 6, f8 = 61, g8 = 62;
    const Case cases[] = {
        // the king crosses e1, which the rook on e8 attacks
        {"4r1k1/8/8/8/8/8/8/1K5R w H - 0 1", "b1h1", false, "O-O", 0, 0},
        // in check
        {"1r4k1/8/8/8/8/8/8/1K5R w H - 0 1", "b1h1", false, "O-O", 0, 0},
        // a knight on the rook's path, not on the king's; without it the way is free
        {"6k1/8/8/8/8/8/8/RN4K1 w A - 0 1", "g1a1", false, "O-O-O", 0, 0},
        {"6k1/8/8/8/8/8/8/R5K1 w A - 0 1", "g1a1", true, "O-O-O", c1, d1},
        // the rook on b1 shields c1 from the rook on a1 until it leaves
        {"6k1/8/8/8/8/8/8/rR4K1 w B - 0 1", "g1b1", false, "O-O-O", 0, 0},
        // only the rook's target attacked: the king's squares decide
        {"3r2k1/8/8/8/8/8/8/RK6 w A - 0 1", "b1a1", true, "O-O-O", c1, d1},
        // the rook already on its target
        {"4k3/8/8/8/8/8/8/4KR2 w F - 0 1", "e1f1", true, "O-O", g1, f1},
        // the king already on its target
        {"6k1/8/8/8/8/8/8/6KR w H - 0 1", "g1h1", true, "O-O", g1, f1},
        // king and rook swap squares, both sides, both colours
        {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1", true, "O-O", g1, f1},
        {"6k1/8/8/8/8/8/8/2RK4 w C - 0 1", "d1c1", true, "O-O-O", c1, d1},
        {"r3k1r1/8/8/8/8/8/8/4K3 b ga - 0 1", "e8g8", true, "O-O", g8, f8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setUp960(c.fen);
        const Move m = findMove(c.kingTakesRook);
        ASSERT_EQ(m != 0, c.legal);
        EXPECT_EQ(legalUserMove(c.kingTakesRook), m & MOVE_BODY_MASK);
        EXPECT_EQ(legalUserMove(c.oo), m & MOVE_BODY_MASK);
        if (!c.legal) continue;
        castlingAsOO = true;
        EXPECT_EQ(textOf(m), c.oo);
        castlingAsOO = false;
        Board board;
        PieceMap pieces;
        memcpy(board, gameBoard, sizeof board);
        memcpy(pieces, gamePieces, sizeof pieces);
        const int colour = sideToMove;
        makeMove(gameBoard, gamePieces, m, colour, 1, 0);
        const CastlingPath& path = Castling.paths[chess960CastlingRight(m, colour)];
        expectCastled(colour, path.kingFrom, path.rookFrom, c.kingTo, c.rookTo);
        EXPECT_EQ(gameBoard[BOARD_KEY], positionKey(gameBoard, colour ^ 1, m));
        unmakeMove(gameBoard, gamePieces, m, colour, 1, board[BOARD_KEY]);
        EXPECT_EQ(memcmp(board, gameBoard, sizeof board), 0);
        EXPECT_EQ(memcmp(pieces, gamePieces, sizeof pieces), 0);
    }
    // A king's two-square step to its target names the castling too.
    setUp960("4k3/8/8/8/8/8/8/4KR2 w F - 0 1");
    EXPECT_EQ(legalUserMove("e1g1"), findMove("e1f1") & MOVE_BODY_MASK);
}

// The rights a castling field gives, and the fields written back: X-FEN's
// letters with a file where the rook is not the outermost, and Shredder's.
TEST_F(Chess960, CastlingFieldsReadAndWritten) {
    struct Case {
        bool chess960;
        const char* fen;
        uint64_t rights;
        const char* xfen;
        const char* shredder;
    };
    const Case cases[] = {
        {true, "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 15, "KQkq", "HFhf"},
        {true, "1r3rkr/8/8/8/8/8/8/1R3RKR w HFhf - 0 1", 15, "KFkf", "HFhf"},
        {true, "1r3rkr/8/8/8/8/8/8/1R3RKR w KFkf - 0 1", 15, "KFkf", "HFhf"},
        {true, "1r3rkr/8/8/8/8/8/8/1R3RKR w KQkq - 0 1", 15, "KQkq", "HBhb"},
        {true, "qbbnnrkr/2pp2pp/p7/1p2pp2/8/P3PP2/1PPP1KPP/QBBNNR1R w hf - 0 9", 12, "kq", "hf"},
        {true, "rk5r/pp4pp/8/8/8/8/PP4PP/RK5R w HAha - 0 1", 15, "KQkq", "HAha"},
        // a right without its rook, or without its king on the first rank, is dropped
        {true, "4k3/8/8/8/8/8/8/4K2R w HAha - 0 1", 1, "K", "H"},
        {true, "4k3/8/8/8/8/8/4K3/7R w H - 0 1", 0, "-", "-"},
        // chess writes its letters
        {false, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 15, "KQkq", "KQkq"},
        {false, "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", 9, "Kq", "Kq"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        chess960Game = c.chess960;
        setUpStandardGame((std::string("setboard ") + c.fen).c_str());
        EXPECT_EQ(gameBoard[BOARD_RIGHTS], c.rights);
        EXPECT_EQ(Castling.chess960, c.chess960);
        char field[5];
        writeCastlingField(gameBoard, gameBoard[BOARD_RIGHTS], false, field);
        EXPECT_STREQ(field, c.xfen);
        writeCastlingField(gameBoard, gameBoard[BOARD_RIGHTS], true, field);
        EXPECT_STREQ(field, c.shredder);
    }
}

// Chess's own start in a Chess960 game: the book's key, and castling in
// Chess960's word; in chess, the king's two-square word.
TEST_F(Chess960, ChessStartKeepsItsKey) {
    setUp960("r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq - 0 1");
    const Move chess960Word = findMove("e1h1");
    ASSERT_TRUE(chess960Word);
    EXPECT_TRUE(isChess960Castling(chess960Word));
    chess960Game = false;
    setUpFen("r3k2r/p6p/8/8/8/8/P6P/R3K2R w KQkq - 0 1");
    EXPECT_TRUE(sameMove(findMove("e1g1"), packMove(4, 6, 6, KING, KING, EMPTY, 15)));
    chess960Game = true;
    newGame();
    EXPECT_EQ(gameBoard[BOARD_KEY], 0x463b96181691fc9cull);
    EXPECT_EQ(gameBoard[BOARD_RIGHTS], 15u);
    EXPECT_TRUE(Castling.chess960);
}

TEST_F(Chess960, StartPositionsByNumber) {
    char rank[9];
    std::set<std::string> seen;
    for (int n = 0; n < CHESS960_POSITIONS; n++) {
        chess960FirstRank(n, rank);
        const std::string r = rank;
        seen.insert(r);
        const size_t b1 = r.find('B'), b2 = r.rfind('B'), rook1 = r.find('R'), rook2 = r.rfind('R'), king = r.find('K');
        EXPECT_EQ((b1 + b2) % 2, 1u) << n << " " << r;  // bishops on squares of both colours
        EXPECT_TRUE(rook1 < king && king < rook2) << n << " " << r;
        std::string sorted = r;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, "BBKNNQRR") << n;
    }
    EXPECT_EQ(seen.size(), 960u);
    chess960FirstRank(CHESS960_CHESS_NUMBER, rank);
    EXPECT_STREQ(rank, "RNBQKBNR");
    // The first and last of the numbering, with their published counts.
    struct Case {
        int number;
        const char* rank;
        uint64_t depth3, depth4;
    };
    const Case cases[] = {
        {0, "BBQNNRKR", 9006, 201143}, {518, "RNBQKBNR", 8902, 197281}, {959, "RKRNNQBB", 9006, 201143}};
    for (const Case& c : cases) {
        chess960FirstRank(c.number, rank);
        EXPECT_STREQ(rank, c.rank);
        char fen[64];
        chess960StartFen(c.number, fen);
        setUp960(fen);
        EXPECT_EQ(gameBoard[BOARD_RIGHTS], 15u);
        EXPECT_EQ(perftLeaves(gameBoard, gamePieces, sideToMove, 3, 0), c.depth3);
        EXPECT_EQ(perftLeaves(gameBoard, gamePieces, sideToMove, 4, 0), c.depth4);
    }
}

}  // namespace
