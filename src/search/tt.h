// Transposition table: results of earlier searches by position key, in a
// flat power-of-two array of 32-byte slots addressed by the key's top bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/types.h"
#include "search/limits.h"

// Bound codes: what the stored score says about the true score.
constexpr int BOUND_EXACT = 0;   // equal to it
constexpr int BOUND_LOWER = 1;   // at least it
constexpr int BOUND_UPPER = -1;  // at most it; only a never-written slot holds it

// One slot, 32 bytes, the same layout in both builds:
//   bytes  0- 7  key    full position key
//   bytes  8-15  move   best or refuting move, ordering bits included
//   bytes 16-17  score  side to move's view, signed 16-bit
//   byte  18     bound  BOUND_EXACT, BOUND_LOWER or BOUND_UPPER
//   byte  19     depth  remaining depth of the storing node, signed
//   bytes 20-23  ply    absolute ply of the storing node
//   byte  24     spare  0 on every store
//   bytes 25-31  padding
// The alignment keeps the slot at 32 bytes where a 64-bit word aligns on
// 4 bytes (the 32-bit build) and keeps a slot from straddling cache lines.
struct alignas(32) TTEntry {
    uint64_t key;
    Move move;
    int16_t score;
    int8_t bound;
    int8_t depth;
    int32_t ply;
    uint8_t spare;
};
static_assert(sizeof(TTEntry) == 32, "a slot is 32 bytes");
static_assert(offsetof(TTEntry, score) == 16 && offsetof(TTEntry, ply) == 20 && offsetof(TTEntry, spare) == 24,
              "slot layout");

// The table has 2^b slots; b comes from memoryMB, clamped to this range so
// that the byte count fits a signed 32-bit integer and the table never has
// fewer than 2^TT_MIN_EXPONENT slots (the five candidates need a group of eight).
constexpr int TT_MIN_MEGABYTES = 1;
// A build may set a lower ceiling (the fuzzing build keeps tables small).
#ifndef TARNOK_TABLE_LIMIT_MB
#define TARNOK_TABLE_LIMIT_MB 2047
#endif
constexpr int TT_MAX_MEGABYTES = TARNOK_TABLE_LIMIT_MB;
constexpr int TT_MIN_EXPONENT = 15;
// A build may also hold every table to 2^TARNOK_TABLE_EXPONENT_LIMIT slots,
// below the smallest size memoryMB gives (the fuzzing build: a table is made
// and cleared for every input, and many times within one).
#ifndef TARNOK_TABLE_EXPONENT_LIMIT
#define TARNOK_TABLE_EXPONENT_LIMIT 31
#endif
constexpr int TT_EXPONENT_LIMIT = TARNOK_TABLE_EXPONENT_LIMIT;
static_assert(TT_EXPONENT_LIMIT >= 3, "the candidates need a group of eight slots");
// Candidate slots per key; they lie in one aligned group of eight.
constexpr int TT_CANDIDATES = 5;

// Table size in megabytes, as the front end asks for it ("memory"); ttResize
// takes it into the slot range below.
constexpr int TT_DEFAULT_MEGABYTES = 64;
extern int memoryMB;

extern TTEntry* ttTable;
extern int ttEntryCount;  // 2^b
extern int ttShift;       // 64 - b: key >> ttShift is the key's base slot

// Slot exponent b for a request of megabytes, nearest power of two on a
// logarithmic scale when roundToNearest, else the largest not above it.
int ttSlotExponent(int megabytes, bool roundToNearest);

// An empty table sized from memoryMB with the build's conversion: the table
// in hand, cleared, when it has that size already, else a new one.
void ttResize();
// Empties the table it has, without releasing it.
void ttClear();
// How full the table is, in thousandths, from its first thousand slots.
int ttPermilleUsed();
// Releases the table; a later ttResize allocates a new one.
void ttRelease();
// The table of a freshly started engine before its start-up: none, and the
// default size asked for.
void ttReset();

// The slot holding key among its five candidates, lowest candidate first, or nullptr.
inline TTEntry* ttLookup(uint64_t key) {
    const size_t base = size_t(key >> ttShift);
    for (int i = 0; i < TT_CANDIDATES; i++) {
        TTEntry* slot = &ttTable[base ^ size_t(i)];
        if (slot->key == key) return slot;
    }
    return nullptr;
}

// Stores a search result unless the search has been aborted. The first of
// candidates 0-3 whose reach (depth + ply) is below the new one takes it,
// else candidate 4; the ply makes entries of later moves outrank older ones.
inline void ttStore(uint64_t key, Move move, int score, int bound, int depth, int ply) {
    if (searchAborted) return;
    const int reach = int8_t(depth) + ply;
    const size_t base = size_t(key >> ttShift);
    TTEntry* target = &ttTable[base ^ size_t(TT_CANDIDATES - 1)];
    for (int i = 0; i < TT_CANDIDATES - 1; i++) {
        TTEntry* slot = &ttTable[base ^ size_t(i)];
        if (reach > slot->depth + slot->ply) {
            target = slot;
            break;
        }
    }
    *target = TTEntry{key, move, int16_t(score), int8_t(bound), int8_t(depth), int32_t(ply), 0};
}
