// Transposition table: sizing, the empty table, replacement and the abort guard.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "eval/evaluate.h"
#include "search/tt.h"

namespace {

// Saves and restores the settings the tests change; leaves a table of the
// restored size behind when there was one before.
class TranspositionTable : public testing::Test {
  protected:
    void SetUp() override {
        savedMemoryMB = memoryMB;
        savedAborted = searchAborted;
        hadTable = ttTable != nullptr;
        searchAborted = 0;
    }
    void TearDown() override {
        memoryMB = savedMemoryMB;
        searchAborted = savedAborted;
        if (hadTable)
            ttResize();
        else
            ttRelease();
    }
    // A fresh 1 MB table: 2^15 slots, base slot = top 15 bits of the key.
    static void useSmallTable() {
        memoryMB = 1;
        ttResize();
        ASSERT_EQ(ttShift, 49);
    }
    int savedMemoryMB = 0, savedAborted = 0;
    bool hadTable = false;
};

// Base slot with its low three bits set to 101, so the five candidates
// (base ^ 0 .. base ^ 4) differ from base + 0 .. base + 4.
constexpr uint64_t BASE_SLOT = 0x2A5;
constexpr uint64_t keyAt(uint64_t baseSlot, uint64_t low) { return baseSlot << 49 | low; }
TTEntry& candidate(int i) { return ttTable[BASE_SLOT ^ uint64_t(i)]; }

TEST_F(TranspositionTable, SlotExponentForBothConversions) {
    struct Case {
        int megabytes, nearest, floor;
    };
    const Case cases[] = {
        {1, 15, 15},    {3, 17, 16},    {64, 21, 21},        {90, 21, 21},        {91, 22, 21},
        {100, 22, 21},  {1000, 25, 24}, {2047, 26, 25},      {0, 15, 15},         {-5, 15, 15},
        {2048, 26, 25}, {5000, 26, 25}, {INT32_MAX, 26, 25}, {INT32_MIN, 15, 15},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ttSlotExponent(c.megabytes, true), c.nearest) << c.megabytes << " MB, nearest";
        EXPECT_EQ(ttSlotExponent(c.megabytes, false), c.floor) << c.megabytes << " MB, floor";
    }
}

TEST_F(TranspositionTable, ResizeTakesTheBuildsSizeAndPrintsNothing) {
    struct Case {
        int megabytes, slots;
    };
    // This build rounds to the nearest power: 3 MB takes 4 MB.
    const Case cases[] = {{64, 1 << 21}, {3, 1 << 17}, {1, 1 << 15}, {0, 1 << 15}, {-5, 1 << 15}};
    for (const Case& c : cases) {
        memoryMB = c.megabytes;
        testing::internal::CaptureStdout();
        ttResize();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.megabytes;
        EXPECT_EQ(ttEntryCount, c.slots) << c.megabytes;
        EXPECT_EQ(1 << (64 - ttShift), c.slots) << c.megabytes;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ttTable) % 64, 0u) << c.megabytes;
    }
    memoryMB = 64;
    ttResize();
    EXPECT_EQ(ttShift, 43);
}

TEST_F(TranspositionTable, FreshTableIsEmptyEvenOverOldContents) {
    // Releasing a larger table first makes the allocator serve the 1 MB tables
    // from its heap, so the second one reuses the dirtied memory of the first
    // instead of fresh zero pages.
    memoryMB = 3;
    ttResize();
    useSmallTable();
    std::memset(static_cast<void*>(ttTable), 0xAB, size_t(ttEntryCount) * sizeof(TTEntry));
    ttResize();
    for (int i = 0; i < ttEntryCount; i++) {
        const TTEntry& e = ttTable[i];
        ASSERT_TRUE(e.key == 0 && e.move == 0 && e.score == 0 && e.bound == BOUND_UPPER && e.depth == 0 && e.ply == 0 &&
                    e.spare == 0)
            << "slot " << i;
    }
    for (uint64_t key :
         {uint64_t(1), keyAt(BASE_SLOT, 7), ~uint64_t(0), uint64_t(1) << 63, uint64_t(0x9D39247E33776D41)})
        EXPECT_EQ(ttLookup(key), nullptr) << std::hex << key;
    TTEntry* zero = ttLookup(0);
    ASSERT_EQ(zero, &ttTable[0]);
    EXPECT_EQ(zero->bound, BOUND_UPPER);
    EXPECT_EQ(zero->score, 0);
    EXPECT_EQ(zero->depth, 0);
}

// Stores into one base slot, each followed by the candidate it must land in.
TEST_F(TranspositionTable, ReplacementPicksTheFirstShallowerCandidate) {
    useSmallTable();
    struct Step {
        uint64_t low;
        int depth, ply, candidate;
        const char* why;
    };
    const Step steps[] = {
        {1, 3, 10, 0, "empty table: candidate 0"},
        {2, 4, 10, 0, "greater reach 14 > 13 overwrites candidate 0"},
        {3, 4, 10, 1, "equal reach 14 does not replace"},
        {4, 2, 5, 2, "smaller reach 7 passes two deeper slots"},
        {5, 7, 0, 3, "equal reach 7 by other depth and ply"},
        {6, 1, 1, 4, "candidates 0-3 all reach at least 2"},
        {7, 6, 1, 4, "candidate 4 is overwritten although it is shallower"},
        {8, 255, 14, 2, "depth taken as the signed byte -1: reach 13"},
    };
    for (const Step& s : steps) {
        const uint64_t key = keyAt(BASE_SLOT, s.low);
        const Move move = setMoveScore(packMove(12, 28, 28, PAWN, PAWN, EMPTY, 15), -7) + s.low;
        const int score = -MATE_SCORE + int(s.low);
        ttStore(key, move, score, BOUND_LOWER, s.depth, s.ply);
        const TTEntry& e = candidate(s.candidate);
        ASSERT_EQ(e.key, key) << s.why;
        EXPECT_EQ(ttLookup(key), &e) << s.why;
        EXPECT_TRUE(e.move == move && e.score == score && e.bound == BOUND_LOWER && e.depth == int8_t(s.depth) &&
                    e.ply == s.ply && e.spare == 0)
            << s.why;
    }
    EXPECT_EQ(ttLookup(keyAt(BASE_SLOT, 1)), nullptr);  // overwritten by step 2
    EXPECT_EQ(ttLookup(keyAt(BASE_SLOT, 6)), nullptr);  // overwritten by step 7
    const uint64_t expected[5] = {2, 3, 8, 5, 7};
    for (int i = 0; i < 5; i++) EXPECT_EQ(candidate(i).key, keyAt(BASE_SLOT, expected[i])) << "candidate " << i;

    // Candidate 4 goes even when it holds the deepest entry of all.
    candidate(4).depth = 100;
    candidate(4).ply = 5000;
    ttStore(keyAt(BASE_SLOT, 9), 0, 0, BOUND_EXACT, 0, 1);
    EXPECT_EQ(candidate(4).key, keyAt(BASE_SLOT, 9));

    // Only five candidates are searched, and only in the key's own group.
    ttTable[BASE_SLOT ^ 5].key = keyAt(BASE_SLOT, 10);
    EXPECT_EQ(ttLookup(keyAt(BASE_SLOT, 10)), nullptr);
    EXPECT_EQ(ttLookup(keyAt(BASE_SLOT + 8, 2)), nullptr);
}

TEST_F(TranspositionTable, SameKeyTwiceKeepsBothAndLookupFindsTheFirst) {
    useSmallTable();
    const uint64_t key = keyAt(BASE_SLOT, 0x1234);
    ttStore(key, 111, 50, BOUND_EXACT, 5, 20);
    ttStore(key, 222, -80, BOUND_LOWER, 3, 20);
    EXPECT_EQ(candidate(0).key, key);
    EXPECT_EQ(candidate(1).key, key);
    ASSERT_EQ(ttLookup(key), &candidate(0));
    EXPECT_EQ(ttLookup(key)->move, 111u);
    EXPECT_EQ(ttLookup(key)->score, 50);
    // A deeper result of the same key replaces the first copy.
    ttStore(key, 333, 10, BOUND_EXACT, 6, 20);
    EXPECT_EQ(ttLookup(key)->move, 333u);
    EXPECT_EQ(candidate(1).move, 222u);
}

TEST_F(TranspositionTable, AbortedSearchStoresNothing) {
    useSmallTable();
    ttStore(keyAt(BASE_SLOT, 1), 111, 50, BOUND_EXACT, 1, 0);
    TTEntry before[8];
    std::memcpy(static_cast<void*>(before), &ttTable[BASE_SLOT & ~uint64_t(7)], sizeof before);
    searchAborted = 1;
    ttStore(keyAt(BASE_SLOT, 2), 222, 60, BOUND_LOWER, 90, 1000);
    ttStore(keyAt(BASE_SLOT, 1), 333, 70, BOUND_EXACT, 90, 1000);
    EXPECT_EQ(std::memcmp(before, &ttTable[BASE_SLOT & ~uint64_t(7)], sizeof before), 0);
    EXPECT_EQ(ttLookup(keyAt(BASE_SLOT, 2)), nullptr);
    EXPECT_EQ(ttLookup(keyAt(BASE_SLOT, 1))->move, 111u);
}

// A slot of a shared table is taken whole or not at all: one whose fields
// come from two stores (a reader met a writer half-way) is a miss, though the
// one-thread search, which never meets a writer, reads it in place.
TEST_F(TranspositionTable, SharedSlotsAreWholeOrMissed) {
    useSmallTable();
    const uint64_t key = keyAt(BASE_SLOT, 7);
    threadStore<LeadThread>(key, 111, 50, BOUND_EXACT, 5, 20);
    TTEntry copy;
    ASSERT_TRUE(ttProbe(key, &copy));
    EXPECT_TRUE(copy.key == key && copy.move == 111u && copy.score == 50 && copy.bound == BOUND_EXACT &&
                copy.depth == 5 && copy.ply == 20 && copy.check == candidate(0).check);
    EXPECT_EQ(ttLookup(key), &candidate(0));
    for (int field = 0; field < 5; field++) {
        SCOPED_TRACE(field);
        TTEntry& slot = candidate(0);
        const TTEntry whole = slot;
        switch (field) {
            case 0: slot.move = 222; break;
            case 1: slot.score = -50; break;
            case 2: slot.bound = BOUND_LOWER; break;
            case 3: slot.depth = 6; break;
            case 4: slot.ply = 21; break;
        }
        EXPECT_FALSE(ttProbe(key, &copy));
        EXPECT_EQ(ttLookup(key), &slot);
        slot = whole;
    }
    // The empty table's slots are whole too: key 0 is found as ttLookup finds it.
    ASSERT_TRUE(ttProbe(0, &copy));
    EXPECT_EQ(copy.bound, BOUND_UPPER);
}

// Threads storing into and probing the same group of slots at once: every
// probe that finds a key gives the fields of one store of that key.
TEST_F(TranspositionTable, SharedConcurrentStoresAreNeverTorn) {
    useSmallTable();
    // A store's fields all follow from its key and its stamp, which the ply carries.
    auto moveOf = [](uint64_t key, uint32_t stamp) { return (key ^ stamp) * 0x9E3779B97F4A7C15ull; };
    constexpr int THREADS = 4, STORES = 100000;
    std::vector<std::thread> threads;
    std::vector<long> whole(THREADS, 0), wrong(THREADS, 0);
    for (int t = 0; t < THREADS; t++)
        threads.emplace_back([&, t] {
            std::mt19937 random(unsigned(t + 1));
            for (int i = 0; i < STORES; i++) {
                const uint64_t key = keyAt(BASE_SLOT, random() % 6);
                const uint32_t stamp = random() % 1000000;
                threadStore<LeadThread>(key, moveOf(key, stamp), int16_t(stamp & 0x3fff), BOUND_LOWER,
                                        int8_t(stamp % 100), int32_t(stamp));
                TTEntry copy;
                const uint64_t probed = keyAt(BASE_SLOT, random() % 6);
                if (!ttProbe(probed, &copy)) continue;
                const uint32_t seen = uint32_t(copy.ply);
                const bool ok = copy.key == probed && copy.move == moveOf(probed, seen) &&
                                copy.score == int16_t(seen & 0x3fff) && copy.depth == int8_t(seen % 100) &&
                                copy.bound == BOUND_LOWER;
                (ok ? whole : wrong)[size_t(t)]++;
            }
        });
    for (std::thread& t : threads) t.join();
    long found = 0;
    for (int t = 0; t < THREADS; t++) {
        EXPECT_EQ(wrong[size_t(t)], 0);
        found += whole[size_t(t)];
    }
    EXPECT_GT(found, 0);
}

// With the address space limited, a 1 GB request falls back by halves to the
// largest size that fits, and only then is the size reported.
TEST_F(TranspositionTable, FailedAllocationRetriesAtHalfSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves far more address space than any limit leaves";
#endif
    ttRelease();
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm || std::fscanf(statm, "%ld", &pages) != 1) GTEST_SKIP() << "no /proc/self/statm";
    std::fclose(statm);
    const rlim_t inUse = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
    rlimit limited = saved;
    limited.rlim_cur = inUse + (rlim_t(192) << 20);  // room for 128 MB, not for 256 MB
    if (saved.rlim_max != RLIM_INFINITY && limited.rlim_cur > saved.rlim_max) GTEST_SKIP() << "hard limit too low";

    memoryMB = 1000;
    testing::internal::CaptureStdout();
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
    ttResize();
    setrlimit(RLIMIT_AS, &saved);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, "# transposition table: 128 MB\n");
    EXPECT_EQ(ttEntryCount, 1 << 22);
    EXPECT_EQ(ttShift, 42);
    ASSERT_NE(ttTable, nullptr);
    EXPECT_EQ(ttTable[ttEntryCount - 1].bound, BOUND_UPPER);
}

}  // namespace
