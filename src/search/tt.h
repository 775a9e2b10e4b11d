// Transposition table: results of earlier searches by position key, in a
// flat power-of-two array of 32-byte slots addressed by the key's top bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "board/types.h"
#include "search/limits.h"
#include "search/threads.h"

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
//   bytes 25-27  padding
//   bytes 28-31  check  ttCheck of the fields above, written with them
// The alignment keeps the slot at 32 bytes where a 64-bit word aligns on
// 4 bytes (the 32-bit build) and keeps a slot from straddling cache lines.
//
// Threads that share the table read and write its fields one by one, without
// a lock: a slot read while another thread writes it may hold fields of two
// stores. The check word catches that: a reader of a shared table takes a
// slot only when its check matches the fields it read (ttProbe); a torn slot
// is a miss. The one-thread search reads the fields in place, as it always has.
struct alignas(32) TTEntry {
    uint64_t key;
    Move move;
    int16_t score;
    int8_t bound;
    int8_t depth;
    int32_t ply;
    uint8_t spare;
    uint32_t check;
};
static_assert(sizeof(TTEntry) == 32, "a slot is 32 bytes");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "ttData gives the slot's bytes 16-23 in this order");
static_assert(offsetof(TTEntry, score) == 16 && offsetof(TTEntry, ply) == 20 && offsetof(TTEntry, spare) == 24 &&
                  offsetof(TTEntry, check) == 28,
              "slot layout");

// Bytes 16-23 of a slot as one word: score, bound, depth and ply.
constexpr uint64_t ttData(int score, int bound, int depth, int ply) {
    return uint64_t(uint16_t(score)) | uint64_t(uint8_t(bound)) << 16 | uint64_t(uint8_t(depth)) << 24 |
           uint64_t(uint32_t(ply)) << 32;
}
// The check word of a slot's fields: key, move and data mixed into 32 bits.
// Not a plain xor of the words: the fields are structured (score and ply share
// low bits, the depth small), and under an xor fold a slot torn between two
// stores of one key often kept the check of one of them. Each multiplication
// by an odd constant carries every bit of a difference into the top half.
constexpr uint32_t ttFold(uint64_t key, Move move, uint64_t data) {
    const uint64_t mixed = ((key ^ move) * 0x9e3779b97f4a7c15ull ^ data) * 0xbf58476d1ce4e5b9ull;
    return uint32_t(mixed >> 32);
}
constexpr uint32_t ttCheck(uint64_t key, Move move, int score, int bound, int depth, int ply) {
    return ttFold(key, move, ttData(score, bound, depth, ply));
}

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
// The largest power of two of megabytes not above the request, within the
// build's range: the size a front end's memory or Hash gives the table exactly.
int ttFittingMegabytes(int megabytes);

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

// A field of a slot that other threads may write at the same moment, read or
// written whole (on the 64-bit build a plain move of the word).
template <class Field>
inline Field loadShared(const Field& field) {
    return __atomic_load_n(&field, __ATOMIC_RELAXED);
}
template <class Field>
inline void storeShared(Field& field, Field value) {
    __atomic_store_n(&field, value, __ATOMIC_RELAXED);
}

// A copy of the slot holding key, taken only when its check matches, as
// ttLookup finds it; false when none. Safe while other threads store.
inline bool ttProbe(uint64_t key, TTEntry* copy) {
    const size_t base = size_t(key >> ttShift);
    for (int i = 0; i < TT_CANDIDATES; i++) {
        const TTEntry& slot = ttTable[base ^ size_t(i)];
        if (loadShared(slot.key) != key) continue;
        *copy = TTEntry{key,
                        loadShared(slot.move),
                        loadShared(slot.score),
                        loadShared(slot.bound),
                        loadShared(slot.depth),
                        loadShared(slot.ply),
                        0,
                        loadShared(slot.check)};
        if (copy->check == ttCheck(key, copy->move, copy->score, copy->bound, copy->depth, copy->ply)) return true;
    }
    return false;
}


// ttLookup of the thread: a shared table is read through a checked copy.
template <class Thread>
inline const TTEntry* threadLookup(uint64_t key, TTEntry* copy) {
    if constexpr (Thread::SHARES_TABLE) return ttProbe(key, copy) ? copy : nullptr;
    else return ttLookup(key);
}

// Stores a search result unless the thread's search has been aborted. The
// first of candidates 0-3 whose reach (depth + ply) is below the new one
// takes it, else candidate 4; the ply makes entries of later moves outrank
// older ones.
template <class Thread>
inline void threadStore(uint64_t key, Move move, int score, int bound, int depth, int ply) {
    if (threadAborted<Thread>()) return;
    const int reach = int8_t(depth) + ply;
    const size_t base = size_t(key >> ttShift);
    TTEntry* target = &ttTable[base ^ size_t(TT_CANDIDATES - 1)];
    for (int i = 0; i < TT_CANDIDATES - 1; i++) {
        TTEntry* slot = &ttTable[base ^ size_t(i)];
        // Threads that share the table store over their own key's slot:
        // another copy of the key beside it would leave the older one to be
        // found first, and a thread would not see what another has just found.
        if constexpr (Thread::SHARES_TABLE)
            if (loadShared(slot->key) == key) {
                target = slot;
                break;
            }
        const int slotReach = Thread::SHARES_TABLE ? loadShared(slot->depth) + loadShared(slot->ply)
                                                   : slot->depth + slot->ply;
        if (reach > slotReach) {
            target = slot;
            break;
        }
    }
    const uint64_t data = ttData(score, bound, depth, ply);
    const uint32_t check = ttFold(key, move, data);
    if constexpr (Thread::SHARES_TABLE) {
        storeShared(target->key, key);
        storeShared(target->move, move);
        storeShared(target->score, int16_t(score));
        storeShared(target->bound, int8_t(bound));
        storeShared(target->depth, int8_t(depth));
        storeShared(target->ply, int32_t(ply));
        storeShared(target->spare, uint8_t(0));
        storeShared(target->check, check);
    } else {
        // The data word in place of its four fields (both builds are little-endian).
        target->key = key;
        target->move = move;
        std::memcpy(&target->score, &data, sizeof data);
        target->spare = 0;
        target->check = check;
    }
}

// The one-thread search's store.
inline void ttStore(uint64_t key, Move move, int score, int bound, int depth, int ply) {
    threadStore<SoleThread>(key, move, score, bound, depth, ply);
}
