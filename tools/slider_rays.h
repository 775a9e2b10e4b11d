// Board geometry shared by the multiplier searches: the rook and bishop
// rays, a slider's relevant-occupancy mask, its attacks by walking the rays,
// and the subsets of a mask.
#pragma once

#include <cstdint>

namespace rays {

struct Dir {
    int df;
    int dr;
};

const Dir RookDirs[4] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
const Dir BishopDirs[4] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};

inline int popcount(uint64_t x) {
    int n = 0;
    for (; x; x &= x - 1) ++n;
    return n;
}

inline bool onBoard(int v) { return v >= 0 && v <= 7; }
inline bool inInterior(int v) { return v >= 1 && v <= 6; }

// The last square of each ray is left out: whether it is occupied never changes the attacks.
inline uint64_t relevantMask(int sq, const Dir* dirs) {
    uint64_t mask = 0;
    for (int d = 0; d < 4; ++d) {
        int f = (sq & 7) + dirs[d].df;
        int r = (sq >> 3) + dirs[d].dr;
        while ((dirs[d].df == 0 || inInterior(f)) && (dirs[d].dr == 0 || inInterior(r))) {
            mask |= 1ull << (r * 8 + f);
            f += dirs[d].df;
            r += dirs[d].dr;
        }
    }
    return mask;
}

inline uint64_t slidingAttacks(int sq, uint64_t occ, const Dir* dirs) {
    uint64_t attacks = 0;
    for (int d = 0; d < 4; ++d) {
        int f = (sq & 7) + dirs[d].df;
        int r = (sq >> 3) + dirs[d].dr;
        while ((dirs[d].df == 0 || onBoard(f)) && (dirs[d].dr == 0 || onBoard(r))) {
            uint64_t bit = 1ull << (r * 8 + f);
            attacks |= bit;
            if (occ & bit) break;
            f += dirs[d].df;
            r += dirs[d].dr;
        }
    }
    return attacks;
}

// Bit k of j selects the k-th lowest square of the mask.
inline uint64_t subsetOf(uint64_t mask, uint64_t j) {
    uint64_t occ = 0;
    for (int k = 0; mask; ++k) {
        uint64_t low = mask & (~mask + 1);
        if (j & (1ull << k)) occ |= low;
        mask &= mask - 1;
    }
    return occ;
}

}  // namespace rays
