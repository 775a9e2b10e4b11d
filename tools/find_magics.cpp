// Searches for the rook and bishop magic multipliers and prints src/board/magics.cpp.
// Usage: g++ -O2 -std=c++17 -o /tmp/find_magics tools/find_magics.cpp && /tmp/find_magics > src/board/magics.cpp
// The search uses a fixed seed, so every run prints the same file. A few multipliers
// are pinned and only checked; all of them are re-verified before anything is printed,
// and the tool exits non-zero if any square fails.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

#include "slider_rays.h"

namespace {

using namespace rays;

const uint64_t PINNED_ROOK_A1 = 0x0a8002c000108020ull;
const uint64_t PINNED_ROOK_B1 = 0x4440200140003000ull;
const uint64_t PINNED_ROOK_C1 = 0x8080200010011880ull;
const uint64_t PINNED_ROOK_H8 = 0x410201ce5c030092ull;
const uint64_t PINNED_BISHOP_A1 = 0x0440049104032280ull;
const uint64_t PINNED_BISHOP_B1 = 0x1021023c82008040ull;
const uint64_t PINNED_BISHOP_H8 = 0x0a08520292120600ull;

const uint64_t SEED = 0x7a72e6b1c0d35f49ull;
const long MAX_TRIES = 100000000;

uint64_t rngState = SEED;

uint64_t splitmix64() {
    uint64_t z = (rngState += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Sparse candidates collide far less often than uniform ones.
uint64_t sparseRandom() { return splitmix64() & splitmix64() & splitmix64(); }

struct SquareData {
    uint64_t mask;
    int shift;
    std::vector<uint64_t> occs;
    std::vector<uint64_t> attacks;
};

SquareData buildSquare(int sq, const Dir* dirs) {
    SquareData data;
    data.mask = relevantMask(sq, dirs);
    int n = popcount(data.mask);
    data.shift = 64 - n;
    for (uint64_t j = 0; j < (1ull << n); ++j) {
        uint64_t occ = subsetOf(data.mask, j);
        data.occs.push_back(occ);
        data.attacks.push_back(slidingAttacks(sq, occ, dirs));
    }
    return data;
}

// Tables are reused across candidates; an entry counts only if its stamp matches the current try.
struct Scratch {
    std::vector<uint64_t> value;
    std::vector<uint32_t> stamp;
    uint32_t current = 0;
};

bool isValidMagic(const SquareData& data, uint64_t magic, Scratch& scratch) {
    size_t size = size_t(1) << (64 - data.shift);
    if (scratch.value.size() < size) {
        scratch.value.assign(size, 0);
        scratch.stamp.assign(size, 0);
        scratch.current = 0;
    }
    if (++scratch.current == 0) {
        std::fill(scratch.stamp.begin(), scratch.stamp.end(), 0);
        scratch.current = 1;
    }
    for (size_t i = 0; i < data.occs.size(); ++i) {
        size_t index = size_t((data.occs[i] * magic) >> data.shift);
        if (scratch.stamp[index] != scratch.current) {
            scratch.stamp[index] = scratch.current;
            scratch.value[index] = data.attacks[i];
        } else if (scratch.value[index] != data.attacks[i]) {
            return false;
        }
    }
    return true;
}

bool findMagic(const SquareData& data, Scratch& scratch, uint64_t& magic) {
    for (long t = 0; t < MAX_TRIES; ++t) {
        uint64_t candidate = sparseRandom();
        // Too few high bits in mask*magic means the index cannot spread the subsets.
        if (popcount((data.mask * candidate) & 0xff00000000000000ull) < 6) continue;
        if (isValidMagic(data, candidate, scratch)) {
            magic = candidate;
            return true;
        }
    }
    return false;
}

void pin(uint64_t* pinned, bool* isPinned, int sq, uint64_t magic) {
    pinned[sq] = magic;
    isPinned[sq] = true;
}

bool solveKind(const char* name, const Dir* dirs, const uint64_t* pinned, const bool* isPinned, uint64_t* out,
               Scratch& scratch) {
    bool ok = true;
    for (int sq = 0; sq < 64; ++sq) {
        SquareData data = buildSquare(sq, dirs);
        if (isPinned[sq]) {
            if (!isValidMagic(data, pinned[sq], scratch)) {
                std::fprintf(stderr, "%s square %d: pinned multiplier collides\n", name, sq);
                ok = false;
            }
            out[sq] = pinned[sq];
        } else if (!findMagic(data, scratch, out[sq])) {
            std::fprintf(stderr, "%s square %d: no multiplier found\n", name, sq);
            ok = false;
        }
    }
    return ok;
}

// Deliberately shares no code with the search's collision check, so a bug there cannot hide.
bool verifyKind(const char* name, const Dir* dirs, const uint64_t* magics) {
    bool ok = true;
    for (int sq = 0; sq < 64; ++sq) {
        uint64_t mask = relevantMask(sq, dirs);
        int shift = 64 - popcount(mask);
        std::map<uint64_t, uint64_t> seen;
        for (uint64_t j = 0; j < (1ull << (64 - shift)); ++j) {
            uint64_t occ = subsetOf(mask, j);
            uint64_t attacks = slidingAttacks(sq, occ, dirs);
            auto inserted = seen.emplace((occ * magics[sq]) >> shift, attacks);
            if (!inserted.second && inserted.first->second != attacks) {
                std::fprintf(stderr, "%s square %d: verification failed\n", name, sq);
                ok = false;
                break;
            }
        }
    }
    return ok;
}

void printTable(const char* name, const uint64_t* magics) {
    std::printf("const uint64_t %s[64] = {\n", name);
    for (int sq = 0; sq < 64; sq += 4) {
        std::printf("   ");
        for (int k = 0; k < 4; ++k) std::printf(" 0x%016llxull,", static_cast<unsigned long long>(magics[sq + k]));
        std::printf("\n");
    }
    std::printf("};\n");
}

}  // namespace

int main() {
    uint64_t rookPinned[64] = {};
    uint64_t bishopPinned[64] = {};
    bool rookIsPinned[64] = {};
    bool bishopIsPinned[64] = {};
    pin(rookPinned, rookIsPinned, 0, PINNED_ROOK_A1);
    pin(rookPinned, rookIsPinned, 1, PINNED_ROOK_B1);
    pin(rookPinned, rookIsPinned, 2, PINNED_ROOK_C1);
    pin(rookPinned, rookIsPinned, 63, PINNED_ROOK_H8);
    pin(bishopPinned, bishopIsPinned, 0, PINNED_BISHOP_A1);
    pin(bishopPinned, bishopIsPinned, 1, PINNED_BISHOP_B1);
    pin(bishopPinned, bishopIsPinned, 63, PINNED_BISHOP_H8);

    Scratch scratch;
    uint64_t rookMagic[64] = {};
    uint64_t bishopMagic[64] = {};
    bool ok = solveKind("rook", RookDirs, rookPinned, rookIsPinned, rookMagic, scratch);
    ok = solveKind("bishop", BishopDirs, bishopPinned, bishopIsPinned, bishopMagic, scratch) && ok;
    ok = verifyKind("rook", RookDirs, rookMagic) && ok;
    ok = verifyKind("bishop", BishopDirs, bishopMagic) && ok;
    if (!ok) return 1;

    std::printf(
        "// Magic multipliers for the rook and bishop lookups, made by tools/find_magics.cpp; "
        "do not edit by hand.\n");
    std::printf("#include \"board/attacks.h\"\n\n// clang-format off\n");
    printTable("RookMagic", rookMagic);
    printTable("BishopMagic", bishopMagic);
    std::printf("// clang-format on\n");
    return 0;
}
