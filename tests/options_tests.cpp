// The command line of both programs, run as a user or a front end runs them:
// each case checks the exit status, standard output and standard error apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

const std::string GnuChessBook = "/usr/share/games/gnuchess/book.bin";

// A one-record Polyglot book: from the initial position (its published key)
// play a2a3, a move no real book gives, so the test sees which book answered.
// Record layout: key, move (to file, to rank, from file, from rank, three bits
// each), weight, learn; all big-endian.
std::string a2a3Book() {
    const unsigned char record[16] = {0x46, 0x3b, 0x96, 0x18, 0x16, 0x91, 0xfc, 0x9c,  // key
                                      0x02, 0x10,                                      // a2 to a3
                                      0x00, 0x01,                                      // weight
                                      0x00, 0x00, 0x00, 0x00};
    return std::string(reinterpret_cast<const char*>(record), sizeof record);
}

// The first move of a game the engine starts as White: a book move comes at
// once; sd keeps a search without one short.
const std::string FirstMoveSession = "sd 2\nlevel 40 5 0\nnew\ngo\nquit\n";

const std::regex AnyBookMove("# Bookmove:move [a-h][1-8][a-h][1-8]\n");

std::string programName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

class Options : public ::testing::TestWithParam<const char*> {
  protected:
    std::string name() const { return programName(GetParam()); }
    // The front-end mode reads its input while it thinks, so a session there
    // waits for each answer, as a front end does.
    EngineRun run(const std::vector<std::string>& arguments, const std::string& input = "quit\n",
                  const std::string* bookBytes = nullptr) {
        const bool mode = std::find(arguments.begin(), arguments.end(), "--xboard") != arguments.end();
        return mode ? runPaced(GetParam(), input, 60, bookBytes, arguments, nullptr, true)
                    : runEngine(GetParam(), input, 60, bookBytes, arguments, true);
    }
    std::string usageLine() const { return "Usage: " + name() + " [--xboard | --uci] [--book PATH | --no-book]\n"; }
};

TEST_P(Options, HelpPrintsOnlyTheUsage) {
    EngineRun r = run({"--help"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.output.compare(0, usageLine().size(), usageLine()), 0) << r.output;
    EXPECT_NE(r.output.find("\n  --no-book    play without an opening book"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\n  --uci        UCI mode"), std::string::npos) << r.output;
    // Nothing of the start-up: no banner, no diagram, no speed check, no prompt.
    EXPECT_EQ(r.output.find("a chess engine for xboard"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("#NPS"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("> "), std::string::npos) << r.output;
    EXPECT_EQ(r.errors, "");
}

TEST_P(Options, VersionIsOneLine) {
    EngineRun r = run({"--version"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.output, name() + " (Tarnok 0181 KW)\n");
    EXPECT_EQ(r.errors, "");
}

// A bad command line: one line saying what is wrong, then the same usage that
// --help prints, all on standard error, before any start-up output.
TEST_P(Options, BadCommandLinesExitWithStatusTwo) {
    const std::string usage = run({"--help"}).output;
    ASSERT_EQ(usage.compare(0, usageLine().size(), usageLine()), 0) << usage;
    struct Case {
        std::vector<std::string> arguments;
        std::string complaint;
    };
    const Case cases[] = {
        {{"--foo"}, "unknown option: --foo"},
        {{"book.bin"}, "unknown option: book.bin"},
        {{"-x"}, "unknown option: -x"},
        {{"--xboard", "--foo"}, "unknown option: --foo"},  // read before the mode starts
        {{"--book"}, "option --book needs a value"},
        {{"--xboard", "--book"}, "option --book needs a value"},
        {{"--no-book", "book.bin"}, "unknown option: book.bin"},  // takes no value
        // A book named and none asked for, in either order.
        {{"--no-book", "--book", "book.bin"}, "options --book and --no-book contradict each other"},
        {{"--book", "book.bin", "--xboard", "--no-book"}, "options --book and --no-book contradict each other"},
        // Two modes at once.
        {{"--uci", "--xboard"}, "options --xboard and --uci contradict each other"},
        {{"--xboard", "--no-book", "--uci"}, "options --xboard and --uci contradict each other"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.arguments) shown += " " + a;
        EngineRun r = run(c.arguments, "perft\n");
        EXPECT_EQ(r.exitStatus, 2) << shown;
        EXPECT_EQ(r.output, "") << shown;
        EXPECT_EQ(r.errors, name() + ": " + c.complaint + "\n" + usage) << shown;
    }
}

TEST_P(Options, BookInTheWorkingDirectoryWithoutTheOption) {
    const std::string book = a2a3Book();
    EngineRun r = run({}, FirstMoveSession, &book);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_NE(r.output.find("# Bookmove:move a2a3\n"), std::string::npos) << r.output;
    EXPECT_EQ(r.errors, "");
}

// --no-book: the first move is searched although book.bin is in the working
// directory, and the probe says what it says when no book file exists at all;
// both modes.
TEST_P(Options, NoBookSearchesTheFirstMove) {
    const std::string book = a2a3Book();
    struct Case {
        std::vector<std::string> arguments;
        std::string session, searchHeader;
    };
    const Case cases[] = {
        {{"--no-book"}, FirstMoveSession, "\ndepth score time nodes move\n"},
        {{"--xboard", "--no-book"},
         "xboard\nprotover 2\nnew\nsd 2\nlevel 40 5 0\npost\ngo\nquit\n",
         "\n# depth score time nodes move\n"},
    };
    for (const Case& c : cases) {
        EngineRun r = run(c.arguments, c.session, &book);
        EXPECT_EQ(r.exitStatus, 0) << c.arguments[0];
        // Where the probe would look up a move, it says that the book is off.
        const size_t probe = r.output.find("# book off (--no-book)\n"), header = r.output.find(c.searchHeader, probe);
        EXPECT_NE(probe, std::string::npos) << r.output;
        EXPECT_NE(header, std::string::npos) << r.output;
        EXPECT_TRUE(std::regex_search(r.output, std::regex("\nmove [a-h][1-8][a-h][1-8]\n"))) << r.output;
        EXPECT_EQ(r.output.find("# Bookmove:"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("a2a3"), std::string::npos) << r.output;
        EXPECT_EQ(r.errors, "") << c.arguments[0];
    }
}

TEST_P(Options, BookOptionComesBeforeTheWorkingDirectory) {
    const std::string book = a2a3Book();
    EngineRun r = run({"--book", GnuChessBook}, FirstMoveSession, &book);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_TRUE(std::regex_search(r.output, AnyBookMove)) << "the GNU Chess book (gnuchess-book) gave no move\n"
                                                          << r.output;
    EXPECT_EQ(r.output.find("a2a3"), std::string::npos) << r.output;
    EXPECT_EQ(r.errors, "");
}

// The front-end mode with a book: the hand-shake, then a book move.
TEST_P(Options, BookOptionInFrontEndMode) {
    EngineRun r = run({"--book", GnuChessBook, "--xboard"}, "xboard\nprotover 2\nnew\nlevel 40 5 0\ngo\nquit\n");
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_NE(r.output.find("feature done=1\n"), std::string::npos) << r.output;
    EXPECT_TRUE(std::regex_search(r.output, AnyBookMove)) << r.output;
    EXPECT_EQ(r.errors, "");
}

// A named book that cannot be opened or holds no whole record is said once at
// start-up; the engine then plays without any book, not even the one in the
// working directory.
TEST_P(Options, BookThatCannotBeOpened) {
    const std::string book = a2a3Book(), shortBook = book.substr(0, 10);
    struct Case {
        std::string path;
        const std::string* workingDirectoryBook;
    };
    const Case cases[] = {
        {"/nonexistent/tarnok/book.bin", &book},
        {".", &book},             // a directory
        {"book.bin", &shortBook}  // less than one record
    };
    for (const Case& c : cases) {
        EngineRun r = run({"--book", c.path}, FirstMoveSession, c.workingDirectoryBook);
        EXPECT_EQ(r.exitStatus, 0) << c.path;
        const std::string note = "# cannot open book " + c.path + "; playing without a book\n";
        const size_t at = r.output.find(note);
        EXPECT_NE(at, std::string::npos) << c.path << "\n" << r.output;
        EXPECT_EQ(r.output.find(note, at + 1), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("# Bookmove:"), std::string::npos) << r.output;
        EXPECT_TRUE(std::regex_search(r.output, std::regex("\nmove [a-h][1-8][a-h][1-8]\n"))) << r.output;
        EXPECT_EQ(r.errors, "") << c.path;
    }
}

TEST_P(Options, FrontEndModeHasNoPrompt) {
    EngineRun r = run({"--xboard"}, "xboard\nprotover 2\nquit\n");
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_FALSE(std::regex_search(r.output, std::regex("(^|\n)> "))) << r.output;
    EXPECT_NE(r.output.find("feature done=1\n"), std::string::npos) << r.output;
    EXPECT_EQ(r.errors, "");
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, Options, ::testing::Values(TARNOK64_PATH, TARNOK32_PATH),
                         [](const testing::TestParamInfo<const char*>& param) {
                             return std::string(param.index == 0 ? "tarnok64" : "tarnok32");
                         });

}  // namespace
