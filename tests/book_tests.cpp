// Opening book: record reading, move conversion and the probe against books
// written here, in a private directory that becomes the working directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "book/polyglot.h"
#include "search/search.h"
#include "search/tt.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Only kings and rooks stand on the back ranks, so White can castle on either side at once, and
// Black can after any quiet White pawn move such as a2a3.
constexpr const char* CASTLE_FEN = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1";

// Book move word for coordinate text, with an optional promotion field.
uint16_t bookMove(const char* text, int promotion = 0) {
    // Squares count from a1 = 0 along each rank. "e2e4" gives from = 4 + 8 * 1 = 12 and to = 4 + 8
    // * 3 = 28, so the word is 12 << 6 | 28 = 796. The promotion field starts at bit 12. Only the
    // first four characters are read.
    const int from = (text[0] - 'a') + 8 * (text[1] - '1'), to = (text[2] - 'a') + 8 * (text[3] - '1');
    return uint16_t(promotion << 12 | from << 6 | to);
}

void appendBigEndian(std::string& bytes, uint64_t value, int size) {
    // Shifting, rather than copying memory, puts the highest byte first whatever the host's byte
    // order: 796 in two bytes becomes 03 1c. Zero bytes are appended like others, because the
    // string keeps its own length.
    for (int i = size - 1; i >= 0; i--) bytes += char((value >> (8 * i)) & 0xff);
}

// Each record takes 8 + 2 + 2 + 4 = 16 bytes, in the field order that readBookEntry expects.
// Nothing is sorted here, so the caller must pass the records in ascending key order.
std::string encode(const std::vector<BookEntry>& records) {
    std::string bytes;
    for (const BookEntry& r : records) {
        appendBigEndian(bytes, r.key, 8);
        appendBigEndian(bytes, r.move, 2);
        appendBigEndian(bytes, r.weight, 2);
        appendBigEndian(bytes, r.learn, 4);
    }
    return bytes;
}

// Heavy records of other positions around a book's records, so the search
// has to step over them and the collection has to stop at them.
std::vector<BookEntry> withNeighbours(uint64_t key, const std::vector<BookEntry>& records, int below, int above) {
    // Keys run from key - below up to key + above, so the book stays sorted. The neighbours carry
    // the largest 16-bit weight and moves of their own, so one taken by mistake would win and show
    // in the output. With empty records the key itself is absent, which makes a gap to probe.
    std::vector<BookEntry> book;
    for (int i = below; i > 0; i--) book.push_back({key - uint64_t(i), bookMove("a2a3"), 65535, 0});
    book.insert(book.end(), records.begin(), records.end());
    for (int i = 1; i <= above; i++) book.push_back({key + uint64_t(i), bookMove("h2h3"), 65535, 0});
    return book;
}

class BookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        initEngineTables();
        // Saved before the change of directory, since TearDown has to return there.
        home = fs::current_path();
        // mkdtemp overwrites the six X's in place, so the pattern must be a writable string, and
        // afterwards it holds the real name.
        std::string pattern = (fs::temp_directory_path() / "tarnok-book-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory = pattern;
        fs::current_path(directory);
    }
    void TearDown() override {
        // The order matters: the book is closed and the working directory left before the
        // directory is deleted.
        closeBook();
        fs::current_path(home);
        fs::remove_all(directory);
    }

    // Writes book.bin and opens it the way start-up does.
    void installBook(const std::string& bytes) {
        // A test may install several books in turn, so the previous one is closed before its file
        // is rewritten. Mode "wb" truncates, so no tail of a longer book survives, and fclose
        // flushes the bytes before openBook looks at them.
        closeBook();
        FILE* file = fopen("book.bin", "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        fclose(file);
        openBook();
        ASSERT_NE(bookFile, nullptr);
    }

    // Probes the game position; returns what was printed.
    std::string probe(Move& result) {
        // The position comes from the game globals, so setUpFen must have run first. The move goes
        // out through the reference because the return value is the printed text.
        testing::internal::CaptureStdout();
        result = probeBook(gameBoard, gamePieces, sideToMove, lastMove);
        return testing::internal::GetCapturedStdout();
    }

    // The key is printed in decimal. The longest line is 20 characters of text, 20 digits, a
    // newline and the terminator, 42 bytes in all, which fits the buffer.
    static std::string missLine(uint64_t key) {
        char line[64];
        snprintf(line, sizeof line, "# No Scuh Book-KEY: %llu\n", (unsigned long long)key);
        return line;
    }

    fs::path home, directory;
};

TEST_F(BookTest, ReadsBigEndianRecordsAndStopsAtAPartialOne) {
    std::string bytes;
    // Bytes 0x81 to 0x90 all differ and all have the top bit set, so a swapped byte order or a
    // sign extension would change a field. The ten bytes after them are too few for a second
    // record.
    for (int i = 0; i < 16; i++) bytes += char(0x81 + i);
    bytes += std::string(10, '\x01');
    installBook(bytes);
    BookEntry entry;
    ASSERT_EQ(readBookEntry(bookFile, &entry), 0);
    EXPECT_EQ(entry.key, 0x8182838485868788ull);
    EXPECT_EQ(entry.move, 0x898a);
    EXPECT_EQ(entry.weight, 0x8b8c);
    EXPECT_EQ(entry.learn, 0x8d8e8f90u);
    // A partial record counts as the end, and asking again gives the same answer.
    EXPECT_EQ(readBookEntry(bookFile, &entry), 1);
    EXPECT_EQ(readBookEntry(bookFile, &entry), 1);
}

// Converted book moves must be word for word the generated move, score aside.
TEST_F(BookTest, ConvertsBookMovesToGeneratedMoves) {
    struct Case {
        const char* fen;
        std::vector<const char*> moves;  // played before the conversion
        uint16_t book;
        const char* generated;  // nullptr: the conversion must match no generated move
    };
    const Case cases[] = {
        {CASTLE_FEN, {}, bookMove("e1h1"), "e1g1"},
        {CASTLE_FEN, {}, bookMove("e1a1"), "e1c1"},
        {CASTLE_FEN, {"a2a3"}, bookMove("e8h8"), "e8g8"},
        {CASTLE_FEN, {"a2a3"}, bookMove("e8a8"), "e8c8"},
        {START_FEN, {"e2e4", "a7a6", "e4e5", "d7d5"}, bookMove("e5d6"), "e5d6"},
        {START_FEN, {"a2a3", "e7e5", "a3a4", "e5e4", "d2d4"}, bookMove("e4d3"), "e4d3"},
        {"8/P6k/8/8/8/8/8/K7 w - - 0 1", {}, bookMove("a7a8", 4), "a7a8q"},
        {"8/P6k/8/8/8/8/8/K7 w - - 0 1", {}, bookMove("a7a8"), nullptr},
        {START_FEN, {}, bookMove("e3e4"), nullptr},  // no piece on e3
        {START_FEN, {}, bookMove("e2f3"), nullptr},  // diagonal pawn step that takes nothing
    };
    for (const Case& c : cases) {
        setUpFen(c.fen);
        for (const char* text : c.moves) playMoves({text});
        Move list[MAX_MOVES];
        const int count = generateMoves(gameBoard, gamePieces, list, sideToMove, lastMove);
        // The conversion is handed neither the side to move nor the last move, unlike findMove
        // below.
        const Move converted = bookMoveToMove(gameBoard, gamePieces, c.book);
        const std::string label = std::string(c.fen) + " " + textOf(converted);
        if (c.generated) {
            const Move expected = findMove(c.generated, lastMove);
            ASSERT_NE(expected, 0u) << label;
            // The generated move carries a score and the converted one does not, so the score is
            // masked off before the exact comparison.
            EXPECT_EQ(converted, expected & MOVE_BODY_MASK) << label;
        } else {
            // The converted word need not be 0 here; it only has to differ from every legal move,
            // which is what keeps it from being played.
            for (int i = 0; i < count; i++) EXPECT_FALSE(sameMove(converted, list[i])) << label;
        }
    }
    // Word 0 reads as a1 to a1 and converts to no move at all.
    EXPECT_EQ(bookMoveToMove(gameBoard, gamePieces, 0), 0u);
}

TEST_F(BookTest, ProbePlaysTheFirstHeaviestRecordOfThePosition) {
    setUpFen(START_FEN);
    const uint64_t key = positionKey(gameBoard, sideToMove, lastMove);
    ASSERT_EQ(key, 0x463b96181691fc9cull);  // the key Polyglot books use

    // Among the first 100 records g1f3 wins with weight 2 against 1. Reading one record more would
    // let d2d4 win with 50.
    std::vector<BookEntry> crowded;  // 101 records: the heavy 101st is not read
    for (int i = 0; i < 99; i++) crowded.push_back({key, bookMove("b1c3"), 1, 0});
    crowded.push_back({key, bookMove("g1f3"), 2, 0});
    crowded.push_back({key, bookMove("d2d4"), 50, 0});

    struct Case {
        const char* name;
        std::vector<BookEntry> records;
        const char* played;  // expected book move, nullptr for none
        // Tells an absent key, which prints the miss line, from a key whose records all have
        // weight 0, which prints nothing. Both give move 0.
        bool missing;        // the key is not in the book
    };
    // In "equal weights" 40000 exceeds the signed 16-bit range, so weights read as signed would
    // turn negative and let e2e4 win with 5. The tie at 40000 goes to the earlier record, g1f3.
    const Case cases[] = {
        {"heaviest", withNeighbours(key, {{key, bookMove("e2e4"), 10, 0}, {key, bookMove("d2d4"), 20, 0}}, 37, 20),
         "d2d4", false},
        {"all weights 0", withNeighbours(key, {{key, bookMove("e2e4"), 0, 7}, {key, bookMove("d2d4"), 0, 0}}, 5, 5),
         nullptr, false},
        {"equal weights",
         withNeighbours(key,
                        {{key, bookMove("e2e4"), 5, 0},
                         {key, bookMove("g1f3"), 40000, 0},
                         {key, bookMove("d2d4"), 40000, 0},
                         {key, bookMove("c2c4"), 39999, 0}},
                        3, 9),
         "g1f3", false},
        {"more than 100", withNeighbours(key, crowded, 40, 3), "g1f3", false},
        {"one record", {{key, bookMove("b1c3"), 1, 0}}, "b1c3", false},
        {"one record of another position", {{key + 1, bookMove("b1c3"), 1, 0}}, nullptr, true},
        {"below every key", withNeighbours(key, {}, 0, 25), nullptr, true},
        {"above every key", withNeighbours(key, {}, 25, 0), nullptr, true},
        {"between two keys", withNeighbours(key, {}, 12, 7), nullptr, true},
    };
    for (const Case& c : cases) {
        installBook(encode(c.records));
        // Starts non-zero, so a probe that leaves the result untouched cannot pass for one that
        // returns no move.
        Move result = 1;
        const std::string printed = probe(result);
        if (c.missing) {
            EXPECT_EQ(printed, missLine(key)) << c.name;
            EXPECT_EQ(result, 0u) << c.name;
        } else if (c.played) {
            EXPECT_EQ(printed, std::string("# Bookmove:move ") + c.played + "\n") << c.name;
            EXPECT_TRUE(sameMove(result, findMove(c.played))) << c.name;
            // sameMove ignores the score, so leftover bits outside the identity mask need a check
            // of their own.
            EXPECT_EQ(result & ~MOVE_IDENTITY_MASK, 0u) << c.name;
        } else {
            EXPECT_EQ(printed, "") << c.name;
            EXPECT_EQ(result, 0u) << c.name;
        }
    }
}

TEST_F(BookTest, ProbeCastlesFromTheKingTakesRookRecord) {
    setUpFen(CASTLE_FEN);
    const uint64_t key = positionKey(gameBoard, sideToMove, lastMove);
    // The king-side record comes second but weighs 9 against 3. The printed move must name the
    // king's real target, g1, not the rook's square h1 stored in the book.
    installBook(encode(withNeighbours(key, {{key, bookMove("e1a1"), 3, 0}, {key, bookMove("e1h1"), 9, 0}}, 2, 2)));
    Move result = 0;
    EXPECT_EQ(probe(result), "# Bookmove:move e1g1\n");
    EXPECT_TRUE(sameMove(result, findMove("e1g1")));
}

// Files that hold no whole record of the position, and one whose last
// record is cut short.
TEST_F(BookTest, ProbeSurvivesShortAndTruncatedFiles) {
    setUpFen(START_FEN);
    const uint64_t key = positionKey(gameBoard, sideToMove, lastMove);
    const std::string whole = encode({{key, bookMove("e2e4"), 4, 0}});

    // One byte short of the 16 that a record needs, so the file holds no whole record.
    installBook(whole.substr(0, 15));
    Move result = 1;
    EXPECT_EQ(probe(result), missLine(key));
    EXPECT_EQ(result, 0u);

    installBook("");
    EXPECT_EQ(probe(result), missLine(key));

    // The cut-off d2d4 record would outweigh e2e4 by 9 to 4, but only five of its bytes are there,
    // so it must not count.
    installBook(whole + encode({{key, bookMove("d2d4"), 9, 0}}).substr(0, 5));
    EXPECT_EQ(probe(result), "# Bookmove:move e2e4\n");
    EXPECT_TRUE(sameMove(result, findMove("e2e4")));
}

TEST_F(BookTest, WithoutBookFileEveryProbeSaysSo) {
    setUpFen(START_FEN);
    testing::internal::CaptureStdout();
    // The directory is new and empty, so there is no file to open. Opening stays silent; the
    // message belongs to the probe and is repeated each time.
    openBook();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(bookFile, nullptr);
    Move result = 1;
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(probe(result), "# no book.bin found\n");
        EXPECT_EQ(result, 0u);
    }
}

}  // namespace

namespace {

// The root search consults the book up to game ply 32, plays a book move only
// when it is legal, and searches otherwise.
TEST_F(BookTest, RootSearchPlaysLegalBookMovesUpToPly32) {
    setUpFen(START_FEN);
    // At ply 33, and after an illegal book move, a real search runs, so its table is set up first.
    ttResize();
    const uint64_t key = gameBoard[BOARD_KEY];
    installBook(encode({{key, bookMove("e2e4"), 10, 0}, {key, bookMove("d2d4"), 20, 0}}));
    bookEnabled = 1;
    moveTimeBudget = 0.0;  // a search, when it runs, returns at once
    struct Case {
        int gamePly;
        bool fromBook;
    };
    // Ply 32 is the last that consults the book and 33 the first that does not.
    for (const Case& c : {Case{0, true}, Case{32, true}, Case{33, false}}) {
        gamePly = c.gamePly;
        testing::internal::CaptureStdout();
        Move m = rootSearch(gameBoard, gamePieces, sideToMove, 5, 0);
        std::string output = testing::internal::GetCapturedStdout();
        if (c.fromBook) {
            // The whole output must match, so a search that ran after the book move would show
            // here.
            EXPECT_EQ(output, "# Bookmove:move d2d4\n") << c.gamePly;
            EXPECT_EQ(textOf(m), "d2d4");
        } else {
            EXPECT_EQ(output.find("Book"), std::string::npos) << output;
            // The output opens with the search's own line, so no message from the probe came
            // before it.
            EXPECT_EQ(output.compare(0, 6, "#NPS: "), 0) << output;
        }
    }
    // A book move that is not legal here is announced but not played.
    installBook(encode({{key, bookMove("e2e5"), 30, 0}}));
    // The loop left the ply at 33, where the book would not be consulted.
    gamePly = 0;
    testing::internal::CaptureStdout();
    Move m = rootSearch(gameBoard, gamePieces, sideToMove, 5, 0);
    std::string output = testing::internal::GetCapturedStdout();
    // The search line must directly follow the announcement, which shows that the refused move led
    // to a search.
    const std::string announced = "# Bookmove:move e2e5\n#NPS: ";
    EXPECT_EQ(output.compare(0, announced.size(), announced), 0) << output;
    EXPECT_NE(textOf(m), "e2e5");
    gamePly = 0;
}

}  // namespace
