// Searches for the 32-bit build's rook and bishop multipliers and prints src/board/magics32.cpp.
// Usage: g++ -O2 -std=c++17 -pthread -o /tmp/find_magics32 tools/find_magics32.cpp
//        /tmp/find_magics32 > src/board/magics32.cpp
//
// The 32-bit build indexes a square's block with two 32-bit products, one per
// half of the masked occupancy:
//   index = (uint32(low half) * magicLow ^ uint32(high half) * magicHigh) >> (32 - bits)
// where bits = popCount(mask), the same block size as the 64-bit scheme, so the
// tables keep their size and offsets. Each square has its own fixed seed and is
// searched on its own thread: every run prints the same file. All multipliers
// are re-verified by a separate check before anything is printed, and the tool
// exits non-zero if any square fails.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <thread>
#include <vector>

#include "slider_rays.h"

namespace {

using namespace rays;

const uint64_t SEED = 0x3c6ef372fe94f82bull;
const long MAX_TRIES = 2000000000;

struct Random {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // Sparse candidates collide far less often than uniform ones.
    uint32_t sparse() { return uint32_t(next() & next() & next()); }
};

uint32_t indexOf(uint64_t occ, uint32_t magicLow, uint32_t magicHigh, int bits) {
    return (uint32_t(occ) * magicLow ^ uint32_t(occ >> 32) * magicHigh) >> (32 - bits);
}

struct Found {
    uint32_t magicLow = 0, magicHigh = 0;
    bool ok = false;
};

Found searchSquare(int sq, const Dir* dirs, uint64_t seed) {
    const uint64_t mask = relevantMask(sq, dirs);
    const int bits = popcount(mask);
    const size_t size = size_t(1) << bits;
    std::vector<uint32_t> lows(size), highs(size);
    std::vector<uint64_t> attacks(size), value(size);
    std::vector<uint32_t> stamp(size, 0);
    for (size_t j = 0; j < size; ++j) {
        const uint64_t occ = subsetOf(mask, j);
        lows[j] = uint32_t(occ);
        highs[j] = uint32_t(occ >> 32);
        attacks[j] = slidingAttacks(sq, occ, dirs);
    }
    const uint32_t maskLow = uint32_t(mask), maskHigh = uint32_t(mask >> 32);
    const int shift = 32 - bits;
    Random random{seed};
    uint32_t current = 0;
    Found found;
    for (long t = 0; t < MAX_TRIES; ++t) {
        // A half of the mask with no squares needs no multiplier.
        const uint32_t magicLow = maskLow ? random.sparse() : 0;
        const uint32_t magicHigh = maskHigh ? random.sparse() : 0;
        // Too few high bits from the full mask means the index cannot spread the subsets.
        if (popcount((maskLow * magicLow ^ maskHigh * magicHigh) >> shift) < bits / 2) continue;
        if (++current == 0) {
            std::fill(stamp.begin(), stamp.end(), 0);
            current = 1;
        }
        bool valid = true;
        for (size_t j = 0; j < size && valid; ++j) {
            const uint32_t index = (lows[j] * magicLow ^ highs[j] * magicHigh) >> shift;
            if (stamp[index] != current) {
                stamp[index] = current;
                value[index] = attacks[j];
            } else if (value[index] != attacks[j]) {
                valid = false;
            }
        }
        if (valid) {
            found.magicLow = magicLow;
            found.magicHigh = magicHigh;
            found.ok = true;
            return found;
        }
    }
    return found;
}

bool solveKind(const char* name, const Dir* dirs, uint64_t kindSeed, Found* out) {
    std::vector<std::thread> threads;
    for (int sq = 0; sq < 64; ++sq)
        threads.emplace_back([=] { out[sq] = searchSquare(sq, dirs, kindSeed + 0x1000193ull * uint64_t(sq + 1)); });
    for (auto& thread : threads) thread.join();
    bool ok = true;
    for (int sq = 0; sq < 64; ++sq)
        if (!out[sq].ok) {
            std::fprintf(stderr, "%s square %d: no multipliers found\n", name, sq);
            ok = false;
        }
    return ok;
}

// Deliberately shares no code with the search's collision check, so a bug there cannot hide.
bool verifyKind(const char* name, const Dir* dirs, const Found* magics) {
    bool ok = true;
    for (int sq = 0; sq < 64; ++sq) {
        const uint64_t mask = relevantMask(sq, dirs);
        const int bits = popcount(mask);
        std::map<uint32_t, uint64_t> seen;
        for (uint64_t j = 0; j < (1ull << bits); ++j) {
            const uint64_t occ = subsetOf(mask, j);
            const uint64_t attacks = slidingAttacks(sq, occ, dirs);
            const uint32_t index = indexOf(occ, magics[sq].magicLow, magics[sq].magicHigh, bits);
            auto inserted = seen.emplace(index, attacks);
            if (index >= (1u << bits) || (!inserted.second && inserted.first->second != attacks)) {
                std::fprintf(stderr, "%s square %d: verification failed\n", name, sq);
                ok = false;
                break;
            }
        }
    }
    return ok;
}

void printTable(const char* name, const Found* magics) {
    std::printf("const uint32_t %s[64][2] = {\n", name);
    for (int sq = 0; sq < 64; sq += 4) {
        std::printf("   ");
        for (int k = 0; k < 4; ++k)
            std::printf(" {0x%08xu, 0x%08xu},", unsigned(magics[sq + k].magicLow), unsigned(magics[sq + k].magicHigh));
        std::printf("\n");
    }
    std::printf("};\n");
}

}  // namespace

int main() {
    Found rookMagic[64], bishopMagic[64];
    bool ok = solveKind("rook", RookDirs, SEED, rookMagic);
    ok = solveKind("bishop", BishopDirs, SEED ^ 0xb5ad4eceda1ce2a9ull, bishopMagic) && ok;
    ok = verifyKind("rook", RookDirs, rookMagic) && ok;
    ok = verifyKind("bishop", BishopDirs, bishopMagic) && ok;
    if (!ok) return 1;

    std::printf(
        "// Multipliers of the 32-bit build's rook and bishop lookups, {low half, high half} per square,\n"
        "// made by tools/find_magics32.cpp; do not edit by hand.\n");
    std::printf("#include \"board/attacks.h\"\n\n// clang-format off\n");
    printTable("RookMagic32", rookMagic);
    printTable("BishopMagic32", bishopMagic);
    std::printf("// clang-format on\n");
    return 0;
}
