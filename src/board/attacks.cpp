/*
 * Builds the lookup tables that let move generation read attack sets instead of walking the board.
 * For sliders, each square's relevant occupancy is enumerated in full, walked ray by ray, and the
 * result stored at the index the lookups later compute. Step pieces get a forward and a reverse
 * table from plain square offsets, and pairs of aligned squares get the line joining them.
 * Everything is built from SetMask, which initSliderTables fills, so that must run before
 * initLeaperTables.
 */
#include "board/attacks.h"

uint64_t SetMask[65];
uint64_t ClearMask[65];

uint64_t LeaperFrom[LEAP_KINDS][64];
uint64_t LeaperTo[LEAP_KINDS][64];

uint64_t RookMask[64], BishopMask[64];
int RookShift[64], BishopShift[64];
int RookOffset[64], BishopOffset[64];
uint64_t LineThrough[64][64];
uint64_t RookAttacks[ROOK_TABLE_SIZE];
uint64_t BishopAttacks[BISHOP_TABLE_SIZE];
#if UINTPTR_MAX == 0xffffffffu
SliderLookup RookLookup[64], BishopLookup[64];
#endif

namespace {

struct Direction {
    int df, dr;
};
const Direction RookDirections[4] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
const Direction BishopDirections[4] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};

// Offsets of each step row; row 0 stays empty.
const int LeaperOffsets[LEAP_KINDS][8] = {
    {}, {8}, {7, 9}, {-8}, {-7, -9}, {17, 15, 10, 6, -6, -10, -15, -17}, {9, 7, -7, -9, 8, 1, -1, -8},
};
// Rows of LeaperOffsets are padded with zeros to eight entries; the count stops the padding from
// being taken as a step onto the starting square itself.
const int LeaperOffsetCount[LEAP_KINDS] = {0, 1, 2, 1, 2, 8, 8};

// A direction only tests the coordinates it changes; the mask stops one short of the edge.
uint64_t relevantMask(int square, const Direction* directions) {
    // Edge squares are left out because a piece there cannot shorten the ray any further. From
    // square 0 a rook gets six squares up and six to the right, 12 bits, the largest mask there
    // is.
    uint64_t mask = 0;
    for (int d = 0; d < 4; d++) {
        int df = directions[d].df, dr = directions[d].dr;
        int f = fileOf(square) + df, r = rankOf(square) + dr;
        while ((df == 0 || (f >= 1 && f <= 6)) && (dr == 0 || (r >= 1 && r <= 6))) {
            mask |= SetMask[8 * r + f];
            f += df;
            r += dr;
        }
    }
    return mask;
}

// Squares from square to the edge in one direction, square excluded.
uint64_t rayToEdge(int square, Direction d) {
    uint64_t ray = 0;
    for (int f = fileOf(square) + d.df, r = rankOf(square) + d.dr; f >= 0 && f <= 7 && r >= 0 && r <= 7;
         f += d.df, r += d.dr)
        ray |= SetMask[8 * r + f];
    return ray;
}

// A pair is written only for the direction that leads from a to b, and rays exclude their origin,
// so unaligned pairs and a == b keep the zero set first. For a = 27 and b = 36 the line is 0, 9,
// 18 and so on to 63.
void initLines() {
    for (int a = 0; a < 64; a++)
        for (int b = 0; b < 64; b++) LineThrough[a][b] = 0;
    for (int a = 0; a < 64; a++)
        for (int d = 0; d < 8; d++) {
            const Direction step = d < 4 ? RookDirections[d] : BishopDirections[d - 4];
            const uint64_t ray = rayToEdge(a, step);
            const uint64_t line = ray | rayToEdge(a, Direction{-step.df, -step.dr}) | SetMask[a];
            for (uint64_t set = ray; set;) LineThrough[a][popLowestSquare(set)] = line;
        }
}

// Unlike relevantMask this runs to the edge, and it adds the blocker before stopping, whatever its
// colour; callers must remove their own pieces.
uint64_t walkAttacks(int square, uint64_t occupancy, const Direction* directions) {
    uint64_t attacks = 0;
    for (int d = 0; d < 4; d++) {
        int df = directions[d].df, dr = directions[d].dr;
        int f = fileOf(square) + df, r = rankOf(square) + dr;
        while ((df == 0 || (f >= 0 && f <= 7)) && (dr == 0 || (r >= 0 && r <= 7))) {
            int t = 8 * r + f;
            attacks |= SetMask[t];
            if (occupancy & SetMask[t]) break;
            f += df;
            r += dr;
        }
    }
    return attacks;
}

// Entry of the occupancy occ (a subset of the square's mask) in the square's
// block, under the build's own index scheme.
inline int blockEntry(uint64_t occ, int bits, uint64_t magic, const uint32_t* magic32) {
#if UINTPTR_MAX == 0xffffffffu
    (void)magic;
    return int(sliderIndex32(occ, magic32, bits));
#else
    (void)magic32;
    // Must give the same index as the lookups in attacks.h, where RookShift and BishopShift hold
    // this 64 - bits.
    return int((occ * magic) >> (64 - bits));
#endif
}

// Blocks are packed one after another, each with 2^bits entries for a mask of that many squares.
void initSliderSet(const Direction* directions, uint64_t* mask, int* shift, int* offset, const uint64_t* magic,
                   const uint32_t (*magic32)[2], uint64_t* attacks) {
    int running = 0;
    for (int s = 0; s < 64; s++) {
        offset[s] = running;
        mask[s] = relevantMask(s, directions);
        shift[s] = 64 - popCount(mask[s]);
        const int bits = 64 - shift[s], count = 1 << bits;
        int squares[12], n = 0;
        for (uint64_t m = mask[s]; m;) squares[n++] = popLowestSquare(m);
        // Zero marks an entry not yet filled, which the assert below relies on.
        for (int j = 0; j < count; j++) attacks[offset[s] + j] = 0;
        for (int j = 0; j < count; j++) {
            uint64_t occ = 0;
            // Bit k of j decides whether squares[k] is occupied, so j runs through every subset: j
            // = 5 occupies squares[0] and squares[2].
            for (int k = 0; k < n; k++)
                if (j & (1 << k)) occ |= SetMask[squares[k]];
            uint64_t& entry = attacks[offset[s] + blockEntry(occ, bits, magic[s], magic32[s])];
            const uint64_t reached = walkAttacks(s, occ, directions);
            // Occupancies may share an entry only when they share the attack set (never empty).
            assert(entry == 0 || entry == reached);
            entry = reached;
        }
        // For rooks this adds up to 4 * 4096 + 24 * 2048 + 36 * 1024 = 102400, exactly
        // ROOK_TABLE_SIZE.
        running += count;
    }
}

#if UINTPTR_MAX == 0xffffffffu
// The 32-bit build's per-square records, from the masks and blocks just built.
void initLookups(SliderLookup* lookup, const uint64_t* mask, const int* offset, const uint32_t (*magic32)[2],
                 const uint64_t* attacks) {
    for (int s = 0; s < 64; s++) {
        lookup[s].maskLow = uint32_t(mask[s]);
        lookup[s].maskHigh = uint32_t(mask[s] >> 32);
        lookup[s].magicLow = magic32[s][0];
        lookup[s].magicHigh = magic32[s][1];
        lookup[s].attacks = attacks + offset[s];
        lookup[s].shift = uint32_t(32 - popCount(mask[s]));
    }
}
#endif

}  // namespace

void initSquareMasks() {
    for (int s = 0; s < 64; s++) {
        SetMask[s] = 1ull << s;
        ClearMask[s] = ~SetMask[s];
    }
    // Index 64 stands for no square: setting or clearing with it changes nothing.
    SetMask[64] = 0;
    ClearMask[64] = ~0ull;
}

void initSliderTables() {
    initSquareMasks();
    initSliderSet(RookDirections, RookMask, RookShift, RookOffset, RookMagic, RookMagic32, RookAttacks);
    initSliderSet(BishopDirections, BishopMask, BishopShift, BishopOffset, BishopMagic, BishopMagic32, BishopAttacks);
#if UINTPTR_MAX == 0xffffffffu
    initLookups(RookLookup, RookMask, RookOffset, RookMagic32, RookAttacks);
    initLookups(BishopLookup, BishopMask, BishopOffset, BishopMagic32, BishopAttacks);
#endif
    initLines();
}

void initLeaperTables() {
    for (int k = 0; k < LEAP_KINDS; k++)
        for (int s = 0; s < 64; s++) LeaperFrom[k][s] = LeaperTo[k][s] = 0;
    for (int s = 0; s < 64; s++)
        for (int k = 0; k < LEAP_KINDS; k++)
            for (int i = 0; i < LeaperOffsetCount[k]; i++) {
                int t = s + LeaperOffsets[k][i];
                // Masking with 63 keeps the file defined when t is off the board; the range test
                // below then rejects it. From square 7 a step of 1 gives t = 8, a file distance of
                // 7, and is dropped.
                int fileDistance = fileOf(s) > fileOf(t & 63) ? fileOf(s) - fileOf(t & 63) : fileOf(t & 63) - fileOf(s);
                // A step that wraps to the other edge changes the file by 6 or 7.
                if (t >= 0 && t <= 63 && fileDistance < 3) {
                    LeaperFrom[k][s] |= SetMask[t];
                    // The reverse table differs from the forward one only for pawns, whose steps
                    // have a direction.
                    LeaperTo[k][t] |= SetMask[s];
                }
            }
}

// Uses no magic index, but still needs the square masks filled.
uint64_t slowSliderAttacks(int square, uint64_t occupancy, bool rook) {
    return walkAttacks(square, occupancy, rook ? RookDirections : BishopDirections);
}
