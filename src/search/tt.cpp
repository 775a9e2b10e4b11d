#include "search/tt.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "board/position.h"
#include "board/rounding.h"

int memoryMB = TT_DEFAULT_MEGABYTES;
TTEntry* ttTable = nullptr;
int ttEntryCount = 0;
int ttShift = 64;

namespace {

// A cache line; slot groups of eight then span whole lines.
constexpr size_t TT_ALIGNMENT = 64;

TTEntry* allocateSlots(int exponent) {
    const size_t bytes = (size_t(1) << exponent) * sizeof(TTEntry);
    return static_cast<TTEntry*>(std::aligned_alloc(TT_ALIGNMENT, bytes));
}

}  // namespace

int ttSlotExponent(int megabytes, bool roundToNearest) {
    // A request below 1 MB or at 2048 MB and above has no size in the 32-bit
    // byte count; it is clamped rather than refused, since "memory" cannot fail.
    const int clamped = std::clamp(megabytes, TT_MIN_MEGABYTES, TT_MAX_MEGABYTES);
    const int bytes = clamped * (1 << 20);
    const int slots = bytes / int(sizeof(TTEntry));
    return roundToNearest ? nearestExponent(slots) : floorExponent(slots);
}

void ttRelease() {
    std::free(ttTable);
    ttTable = nullptr;
    ttEntryCount = 0;
}

void ttReset() {
    ttRelease();
    memoryMB = TT_DEFAULT_MEGABYTES;
}

int ttFittingMegabytes(int megabytes) {
    int fitting = TT_MIN_MEGABYTES;
    while (fitting <= TT_MAX_MEGABYTES / 2 && 2 * fitting <= megabytes) fitting *= 2;
    return fitting;
}

void ttResize() {
    const int asked = ttSlotExponent(memoryMB, ROUND_TO_NEAREST);
    const int wanted = asked < TT_EXPONENT_LIMIT ? asked : TT_EXPONENT_LIMIT;
    // Releasing it and asking for as much again would give the same table, or
    // a smaller one when memory has grown short meanwhile.
    if (ttTable && ttEntryCount == 1 << wanted) {
        ttClear();
        return;
    }
    ttRelease();
    int exponent = wanted;
    const int least = wanted < TT_MIN_EXPONENT ? wanted : TT_MIN_EXPONENT;
    // Memory that cannot be had is no reason to stop playing: take half as
    // much until it fits, down to the smallest table, and say so.
    while ((ttTable = allocateSlots(exponent)) == nullptr) {
        if (exponent == least) {  // without even 1 MB no search can run
            std::printf("# transposition table: no memory\n");
            std::exit(EXIT_FAILURE);
        }
        exponent--;
    }
    ttEntryCount = 1 << exponent;
    if (exponent != wanted && debugLinesShown)
        std::printf("# transposition table: %d MB\n", int(size_t(ttEntryCount) * sizeof(TTEntry) >> 20));
    ttShift = 64 - exponent;
    ttClear();
}

int ttPermilleUsed() {
    // Read while helpers may store (a front end's line during the search).
    const int sampled = ttEntryCount < 1000 ? ttEntryCount : 1000;
    int used = 0;
    for (int i = 0; i < sampled; i++) used += loadShared(ttTable[i].bound) != BOUND_UPPER;
    return sampled ? used * 1000 / sampled : 0;
}

void ttClear() {
    // The whole slot is written: a never-written slot has move 0 and ply 0,
    // so the replacement sees a reach of 0 there.
    constexpr TTEntry empty = {0, 0, 0, int8_t(BOUND_UPPER), 0, 0, 0, ttCheck(0, 0, 0, BOUND_UPPER, 0, 0)};
    std::fill_n(ttTable, ttEntryCount, empty);
}
