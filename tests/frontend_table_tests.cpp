// The front-end mode's table, which no output shows: memory never gives a
// larger table than the front end asks for, and a new game or set-up clears
// the table the engine has instead of making a new one.
#include <gtest/gtest.h>

#include "board/rounding.h"
#include "driver/commands.h"
#include "fuzz/fresh_engine.h"
#include "test_support.h"

namespace {

size_t tableBytes() { return size_t(ttEntryCount) * sizeof(TTEntry); }

TEST(FrontEndTable, MemoryGivesATableNoLargerThanAsked) {
    initEngineTables();
    testing::internal::CaptureStdout();
    startFreshEngine(true, 1);
    struct Case {
        const char* line;
        size_t megabytes;
    };
    const Case cases[] = {{"memory 100\n", 64}, {"memory 64\n", 64}, {"memory 127\n", 64}, {"memory 128\n", 128},
                          {"memory 5\n", 4},    {"memory 3\n", 2},   {"memory 1\n", 1},    {"memory 0\n", 1},
                          {"memory -7\n", 1},   {"memory 33\n", 32}, {"memory x\n", 32},   {"memory\n", 32}};
    for (const Case& c : cases) {
        handleLine(c.line);
        EXPECT_EQ(tableBytes(), c.megabytes << 20) << c.line;
    }
    // The console engine keeps its own rule: the nearest power of two, or
    // the largest not above, by the build.
    startFreshEngine(false, 1);
    handleLine("memory 100\n");
    EXPECT_EQ(tableBytes(), size_t(ROUND_TO_NEAREST ? 128 : 64) << 20);
    testing::internal::GetCapturedStdout();
}

TEST(FrontEndTable, ANewGameClearsTheTableItHas) {
    initEngineTables();
    testing::internal::CaptureStdout();
    startFreshEngine(true, 1);
    handleLine("memory 16\n");
    const TTEntry* table = ttTable;
    for (const char* line : {"new\n", "setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1\n"}) {
        ttStore(0x1234567890abcdefull, 0, 5, BOUND_EXACT, 3, 0);
        ASSERT_NE(ttLookup(0x1234567890abcdefull), nullptr);
        handleLine(line);
        EXPECT_EQ(ttTable, table) << line;
        EXPECT_EQ(tableBytes(), size_t(16) << 20) << line;
        EXPECT_EQ(ttLookup(0x1234567890abcdefull), nullptr) << line;
    }
    testing::internal::GetCapturedStdout();
}

}  // namespace
