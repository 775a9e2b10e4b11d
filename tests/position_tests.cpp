// Position set-up, the diagram, move text and the build's integer conversion.
#include <gtest/gtest.h>

#include "board/rounding.h"
#include "test_support.h"

namespace {

TEST(Setup, InitialPosition) {
    setUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(popCount(gameBoard[WHITE] | gameBoard[BLACK]), 32);
    // All four castling rights: 1 + 2 + 4 + 8.
    EXPECT_EQ(gameBoard[BOARD_RIGHTS], 15u);
    EXPECT_EQ(sideToMove, WHITE);
    EXPECT_EQ(gameBoard[BOARD_KEY], 0x463b96181691fc9cull);
    EXPECT_TRUE(positionConsistent(gameBoard, gamePieces));
}

TEST(Setup, CastlingFieldIsReadByPosition) {
    struct Case {
        const char* field;
        uint64_t rights;
    };
    // Each letter counts only in its own place, K, Q, k, q being worth 1, 2, 4 and 8. "Kq" gives 1
    // because q stands in the place of Q; "-Q-q" gives 2 + 8 = 10.
    const Case cases[] = {{"KQkq", 15}, {"Kq", 1}, {"kq", 0}, {"K-k-", 5}, {"----", 0}, {"-", 0}, {"-Q-q", 10}};
    for (const Case& c : cases) {
        setUpFen(std::string("r3k2r/8/8/8/8/8/8/R3K2R w ") + c.field + " - 0 1");
        EXPECT_EQ(gameBoard[BOARD_RIGHTS], c.rights) << c.field;
    }
}

TEST(Setup, SideCharacterAndMissingFields) {
    setUpFen("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    EXPECT_EQ(sideToMove, BLACK);
    // Depends on the set-up before it, which left Black to move.
    setUpFen("4k3/8/8/8/8/8/8/4K3 x - - 0 1");  // keeps the side to move
    EXPECT_EQ(sideToMove, BLACK);
    // A capital W is accepted, and with the castling field absent no rights remain.
    setUpFen("4k3/8/8/8/8/8/8/4K3 W");
    EXPECT_EQ(sideToMove, WHITE);
    EXPECT_EQ(gameBoard[BOARD_RIGHTS], 0u);
}

TEST(Setup, EnPassantFieldAddsKeyOnlyWhenAPawnCanCapture) {
    const char* base = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq ";
    setUpFen(std::string(base) + "e6 0 2");
    // White's pawn is on e4, not beside the e5 pawn, so the field leaves the key alone.
    EXPECT_EQ(gameBoard[BOARD_KEY], positionKey(gameBoard, WHITE, 0));
    setUpFen("rnbqkbnr/pppp1ppp/8/3Pp3/8/8/PPP1PPPP/RNBQKBNR w KQkq e6 0 2");
    // Now the d5 pawn stands beside e5, and the key takes in the entry for the e file, counted as
    // 4 from a = 0.
    EXPECT_EQ(gameBoard[BOARD_KEY], positionKey(gameBoard, WHITE, 0) ^ KeyTable[KEY_EN_PASSANT + 4]);
    EXPECT_EQ(GameHistory[gamePly], gameBoard[BOARD_KEY]);
    // The field gives no en-passant capture on the first move.
    EXPECT_EQ(findMove("d5e6", 0), 0u);
    // A field that names no square is ignored.
    setUpFen("rnbqkbnr/pppp1ppp/8/3Pp3/8/8/PPP1PPPP/RNBQKBNR w KQkq z9 0 2");
    EXPECT_EQ(gameBoard[BOARD_KEY], positionKey(gameBoard, WHITE, 0));
}

// Malformed placements: whatever is read stays on the 64 squares and the
// board and piece map agree.
TEST(Setup, MalformedPlacementsStayOnTheBoard) {
    const char* placements[] = {
        "rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
        "rnbq/pppp/8",
        "9/9/9/9/9/9/9/9/9/9",
        "////////////////",
        "KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK",
        "8/8/8/8/8/8/8/7",
        "xyz/12345678/ppp",
        "8/8/8/8/8/8/8/8/8/8/8/PPPPPPPP/PPPPPPPP",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRppppppp",
    };
    for (const char* placement : placements) {
        setUpFen(std::string(placement) + " w KQkq - 0 1");
        // What position results is left open; only the agreement of board and piece map is
        // required.
        EXPECT_TRUE(positionConsistent(gameBoard, gamePieces)) << placement;
    }
    setUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRqqqq w KQkq - 0 1");
    // One queen for each side; the four extra letters would have raised the count.
    EXPECT_EQ(popCount(gameBoard[QUEEN]), 2);  // reading ends after h1
    // Empty text must also clear the pieces left by the set-up before.
    setUpFen("");
    EXPECT_EQ(gameBoard[WHITE] | gameBoard[BLACK], 0u);
}

TEST(Setup, Diagram) {
    initEngineTables();
    // Capturing starts before the set-up, so the expected text also requires setupPosition to
    // print nothing.
    testing::internal::CaptureStdout();
    gamePly = 0;
    setupPosition("setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    printBoard(gameBoard, gamePieces);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "###ABCDEFGH###\n#8 rnbqkbnr\n#7 pppppppp\n#6 --------\n#5 --------\n#4 --------\n#3 --------\n"
              "#2 PPPPPPPP\n#1 RNBQKBNR\n");
}

TEST(MoveText, DecodeUserMoves) {
    setUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    // Squares count from a1 = 0 along the ranks, so e2 is 8 + 4 = 12 and e4 is 28. Without en
    // passant the capture square repeats the destination; 15 is the castling rights held before
    // the move.
    EXPECT_EQ(parseUserMove("e2e4"), packMove(12, 28, 28, PAWN, PAWN, EMPTY, 15));
    // The mask limits the comparison to the move's body, whatever else the generated move carries.
    EXPECT_EQ(parseUserMove("e2e4"), findMove("e2e4") & MOVE_BODY_MASK);

    setUpFen("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1");
    Move ep = parseUserMove("e5d6");
    // The pawn lands on d6 (43) but takes the one on d5 (35). The parser reads this from the
    // board, as the set-up names no en passant square.
    EXPECT_EQ(moveCaptureSquare(ep), 35);
    EXPECT_EQ(moveCaptured(ep), PAWN);
    EXPECT_EQ(moveCaptureSquare(parseUserMove("e5e6")), 44);

    setUpFen("4k3/4P3/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(moveNewPiece(parseUserMove("e7e8Q")), QUEEN);
    EXPECT_EQ(moveNewPiece(parseUserMove("e7e8q")), QUEEN);
    EXPECT_EQ(moveNewPiece(parseUserMove("e7e8n")), KNIGHT);
    // With no promotion letter, or one that names no allowed piece, the new piece stays a pawn.
    EXPECT_EQ(moveNewPiece(parseUserMove("e7e8")), PAWN);
    EXPECT_EQ(moveNewPiece(parseUserMove("e7e8k")), PAWN);

    // Squares must be in lower case, unlike the promotion letter, which is read in either case.
    for (const char* word : {"", "e", "e2", "e2e", "e9e4", "i2e4", "e2e0", "zz", "E2E4", "1e2e"})
        EXPECT_EQ(parseUserMove(word), 0u) << word;
}

TEST(MoveText, PrintedForms) {
    // The letter appears where the new piece differs from the one that moved; captures are not
    // marked, and castling prints as the king's own two squares.
    EXPECT_EQ(textOf(packMove(48, 56, 56, PAWN, QUEEN, EMPTY, 0)), "a7a8q");
    EXPECT_EQ(textOf(packMove(4, 6, 6, KING, KING, EMPTY, 15)), "e1g1");
    EXPECT_EQ(textOf(packMove(9, 0, 0, PAWN, KNIGHT, ROOK, 0)), "b2a1n");
    EXPECT_EQ(textOf(packMove(54, 63, 63, PAWN, KNIGHT, ROOK, 0)), "g7h8n");
    EXPECT_EQ(textOf(packMove(52, 60, 60, PAWN, PAWN, EMPTY, 0)), "e7e8");
    testing::internal::CaptureStdout();
    // printMove puts "move " in front, while printMoveLine writes the bare move; both end the
    // line.
    printMove(packMove(12, 28, 28, PAWN, PAWN, EMPTY, 15));
    printMoveLine(packMove(52, 60, 60, PAWN, ROOK, EMPTY, 0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "move e2e4\ne7e8r\n");
}

TEST(Conversion, BothBuildsForms) {
    // Halves go to the even neighbour: 12.5 down to 12, 13.5 up to 14.
    EXPECT_EQ(roundToNearest(12.5), 12);
    EXPECT_EQ(roundToNearest(13.5), 14);
    EXPECT_EQ(roundToNearest(12.7), 13);
    EXPECT_EQ(truncateTowardZero(12.7), 12);
    EXPECT_EQ(truncateTowardZero(13.5), 13);
    // The one conversion here whose result depends on the build.
    EXPECT_EQ(toInteger(12.7), ROUND_TO_NEAREST ? 13 : 12);
    // Slot exponents of the table sizes 3 MB and 91 MB (32-byte slots).
    EXPECT_EQ(nearestExponent(3 << 15), 17);
    // 3 << 15 is 98304, between 2^16 and 2^17; its logarithm is about 16.58, so the nearest
    // exponent is 17 and the floor 16.
    EXPECT_EQ(floorExponent(3 << 15), 16);
    EXPECT_EQ(nearestExponent(91 << 15), 22);
    EXPECT_EQ(floorExponent(91 << 15), 21);
    // Just below the turning point: the logarithm is about 21.49 for 90 and 21.51 for 91, so the
    // nearest exponent changes between them.
    EXPECT_EQ(nearestExponent(90 << 15), 21);
}

}  // namespace
