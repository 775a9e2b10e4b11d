// Material tables, piece terms and the static evaluation.
#include <gtest/gtest.h>

#include "eval/evaluate.h"
#include "board/scoreterms.h"
#include "test_support.h"

namespace {

// Passes the real check state, because evaluate looks for mate only when that flag is set.
int evaluateGame() { return evaluate(gameBoard, gamePieces, sideToMove, inCheck(gameBoard, sideToMove), gamePly); }

// Squares count from a1 = 0 along the ranks, so 12 is e2 and 52 is e7. A pawn is worth 100 on its
// own start square for either colour, but a white pawn on e7 is worth 155.
TEST(EvalTables, PieceValuesOnSquares) {
    initEngineTables();
    struct Case {
        int colour, piece, square, value;
    };
    // The tables are not exact mirrors: a white queen on c2 (10) is worth 1205, a black one on c7
    // (50) 1210.
    const Case cases[] = {
        {WHITE, PAWN, 12, 100},   {BLACK, PAWN, 52, 100},   {WHITE, PAWN, 52, 155},   {WHITE, PAWN, 28, 118},
        {WHITE, PAWN, 27, 118},   {WHITE, KNIGHT, 6, 360},  {WHITE, KNIGHT, 21, 420}, {WHITE, BISHOP, 2, 395},
        {WHITE, ROOK, 0, 600},    {WHITE, ROOK, 7, 600},    {WHITE, ROOK, 5, 605},    {WHITE, KING, 4, 5},
        {WHITE, QUEEN, 10, 1205}, {BLACK, QUEEN, 50, 1210}, {WHITE, QUEEN, 3, 1200},  {BLACK, QUEEN, 59, 1200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pieceValueAt(c.colour, c.piece, c.square), c.value) << c.piece << "@" << c.square;
    // pieceTerm counts from White's side, so Black's values come back negated; the empty board
    // keeps neighbouring pieces from adding penalties.
    Board empty = {};
    EXPECT_EQ(pieceTerm(empty, BLACK, PAWN, 52), -100);
    EXPECT_EQ(pieceTerm(empty, BLACK, KING, 60), -5);
    for (int s = 0; s < 64; s++) EXPECT_EQ(pieceTerm(empty, WHITE, EMPTY, s), 0);
}

// A pawn loses 10 when a pawn of its own stands right behind it or an enemy knight right in front.
// For e4 (28) that makes 118 - 10 = 108, while a knight of its own colour in front costs nothing.
TEST(EvalTables, PawnPenalties) {
    setUpFen("4k3/8/8/8/8/4P3/4P3/4K3 w - - 0 1");
    EXPECT_EQ(pieceTerm(gameBoard, WHITE, PAWN, 20), pieceValueAt(WHITE, PAWN, 20) - 10);  // e3 behind-pawn
    EXPECT_EQ(pieceTerm(gameBoard, WHITE, PAWN, 12), pieceValueAt(WHITE, PAWN, 12));       // e2 unchanged
    setUpFen("4k3/8/8/4n3/4P3/8/8/4K3 w - - 0 1");
    EXPECT_EQ(pieceTerm(gameBoard, WHITE, PAWN, 28), pieceValueAt(WHITE, PAWN, 28) - 10);
    setUpFen("4k3/8/8/4N3/4P3/8/8/4K3 w - - 0 1");
    EXPECT_EQ(pieceTerm(gameBoard, WHITE, PAWN, 28), pieceValueAt(WHITE, PAWN, 28));
    setUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    int sum = 0;
    // gamePieces gives the kind of piece but not its colour, which comes from White's occupancy
    // bits. White's and Black's terms must cancel in the starting position.
    for (int s = 0; s < 64; s++)
        if (gamePieces[s] != EMPTY)
            sum += pieceTerm(gameBoard, (gameBoard[WHITE] & SetMask[s]) ? WHITE : BLACK, int(gamePieces[s]), s);
    EXPECT_EQ(sum, 0);
}

// Scores are from White's side whoever is to move: after e4, with Black to move, the result is
// still +28.
TEST(Evaluate, PublishedValues) {
    struct Case {
        const char* fen;
        int score;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 0},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", 28},
        {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1", 0},
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 1217},
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", -260},
        {"4k3/4r3/8/3p4/8/4N3/8/4K3 w - - 0 1", -381},
        {"4k3/3r4/8/3p4/8/4N3/8/4K3 w - - 0 1", -329},
    };
    for (const Case& c : cases) {
        setUpFen(c.fen);
        EXPECT_EQ(evaluateGame(), c.score) << c.fen;
        // The board keeps the score in 16 bits, and the cast restores its sign: -260 is held as
        // 65276.
        EXPECT_EQ(int16_t(gameBoard[BOARD_SCORE]), c.score) << c.fen;
    }
}

// A mated side scores 30000 less the distance from gamePly, so nearer mates weigh more. Ply 3
// gives -29997 from game ply 0 but -29999 from game ply 2, as 3 - 2 = 1.
TEST(Evaluate, MateScoresCountFromTheGamePly) {
    setUpFen("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 0 1");
    ASSERT_TRUE(inCheck(gameBoard, WHITE));
    gamePly = 0;
    EXPECT_EQ(evaluate(gameBoard, gamePieces, WHITE, 1, 0), -30000);
    EXPECT_EQ(evaluate(gameBoard, gamePieces, WHITE, 1, 3), -29997);
    gamePly = 2;
    EXPECT_EQ(evaluate(gameBoard, gamePieces, WHITE, 1, 3), -29999);
    // Without the in-check flag no mate test is made.
    EXPECT_GT(evaluate(gameBoard, gamePieces, WHITE, 0, 0), -30000 + 1000);
    gamePly = 0;
    // Black mated: the score is positive for White.
    setUpFen("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(evaluate(gameBoard, gamePieces, BLACK, 1, 1), 29999);
}

TEST(Evaluate, EnPassantOnlyAnswerCountsAsMateAndStalemateIsNot) {
    // Black's d5 pawn gives check after d7d5; only exd6 e.p. answers it.
    setUpFen("k2r1r2/8/8/3pP3/4K3/2q5/8/8 w - - 0 1");
    ASSERT_TRUE(inCheck(gameBoard, WHITE));
    Move list[MAX_MOVES];
    // Square 51 is d7 and 35 is d5. Given this last move, generateMoves finds the en passant
    // capture; evaluate takes no last move and still returns the full mate score.
    Move d7d5 = packMove(51, 35, 35, PAWN, PAWN, EMPTY, 0);
    ASSERT_EQ(generateMoves(gameBoard, gamePieces, list, WHITE, d7d5), 1);
    EXPECT_EQ(textOf(list[0]), "e5d6");
    EXPECT_EQ(evaluate(gameBoard, gamePieces, WHITE, 1, 0), -30000);
    // Black has no legal move but is not in check, so the score stays a material one, above 1000
    // for White's queen, rather than a draw's zero.
    setUpFen("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_GT(evaluate(gameBoard, gamePieces, BLACK, 0, 0), 1000);
}

TEST(Evaluate, LeavesThePositionUnchanged) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 0 1",
        "1k6/1P6/8/8/8/8/6p1/K6R b - - 0 1",
    };
    for (const char* fen : fens) {
        setUpFen(fen);
        // The copies are taken after setUpFen, so they differ from the game position only if
        // evaluate leaves something changed. The second position is checkmate, which takes
        // evaluate through its mate test as well.
        Board board;
        PieceMap pieces;
        memcpy(board, gameBoard, sizeof board);
        memcpy(pieces, gamePieces, sizeof pieces);
        evaluateGame();
        EXPECT_EQ(memcmp(board, gameBoard, sizeof board), 0) << fen;
        EXPECT_EQ(memcmp(pieces, gamePieces, sizeof pieces), 0) << fen;
    }
}

TEST(Evaluate, MorePawnsThanAGameHasStayInsideTheTables) {
    // Black has sixteen pawns, and White eight knights and seven rooks, so piece counts go well
    // past those of the other positions here.
    setUpFen("4k3/pppppppp/pppppppp/8/8/NNNNNNNN/PPPPPPPP/RRRRKRRR w - - 0 1");
    int score = evaluateGame();
    EXPECT_GT(score, 0);
    EXPECT_TRUE(positionConsistent(gameBoard, gamePieces));
}

}  // namespace
