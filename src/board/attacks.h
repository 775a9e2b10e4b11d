// Attack tables: step tables for pawns, knights and kings, magic-bitboard
// tables for rooks and bishops. Filled once at start-up, read-only after.
#pragma once

#include <cstdint>

#include "board/types.h"

// Rows of the step tables.
enum LeaperKind {
    LEAP_NONE = 0,
    LEAP_WHITE_PUSH = 1,
    LEAP_WHITE_ATTACK = 2,
    LEAP_BLACK_PUSH = 3,
    LEAP_BLACK_ATTACK = 4,
    LEAP_KNIGHT = 5,
    LEAP_KING = 6,
    LEAP_KINDS = 7
};

constexpr int ROOK_TABLE_SIZE = 102400;
constexpr int BISHOP_TABLE_SIZE = 5248;

extern uint64_t LeaperFrom[LEAP_KINDS][64];  // squares a piece of that kind on s reaches
extern uint64_t LeaperTo[LEAP_KINDS][64];    // squares from which a piece of that kind reaches t

// LineThrough[a][b]: the whole rank, file or diagonal through both squares,
// edge to edge, when they share one (a != b); else 0.
extern uint64_t LineThrough[64][64];

extern uint64_t RookMask[64], BishopMask[64];  // relevant occupancy, edges excluded
extern int RookShift[64], BishopShift[64];     // 64 - popCount(mask)
extern int RookOffset[64], BishopOffset[64];   // first entry of the square's block
extern const uint64_t RookMagic[64];
extern const uint64_t BishopMagic[64];
extern uint64_t RookAttacks[ROOK_TABLE_SIZE];
extern uint64_t BishopAttacks[BISHOP_TABLE_SIZE];

// The 32-bit build's multipliers, {low half, high half} per square
// (magics32.cpp); present in every build so that the tests can check them.
extern const uint32_t RookMagic32[64][2];
extern const uint32_t BishopMagic32[64][2];

// Entry of the masked occupancy in its square's block of 2^bits under the
// 32-bit scheme: each half times its own multiplier, the products xored, the
// top bits kept. Two 32-bit multiplies and one shift, where a 32-bit build
// spends three multiplies and a double-word shift on the 64-bit product.
inline uint32_t sliderIndex32(uint64_t masked, const uint32_t* magic, int bits) {
    return (uint32_t(masked) * magic[0] ^ uint32_t(masked >> 32) * magic[1]) >> (32 - bits);
}

#if UINTPTR_MAX == 0xffffffffu
// One square's slider lookup in the 32-bit build, 24 bytes, filled by initSliderTables:
//   maskLow, maskHigh     the relevant occupancy, low and high half
//   magicLow, magicHigh   RookMagic32 / BishopMagic32 of the square
//   attacks               the square's block in RookAttacks / BishopAttacks
//   shift                 32 - popCount(mask)
// The blocks have the 64-bit scheme's sizes and offsets; only the order of
// the entries within a block differs.
struct SliderLookup {
    uint32_t maskLow, maskHigh;
    uint32_t magicLow, magicHigh;
    const uint64_t* attacks;
    uint32_t shift;
};
extern SliderLookup RookLookup[64], BishopLookup[64];

// Attack set of the square's slider under the 32-bit scheme.
inline uint64_t sliderAttacks32(const SliderLookup& lookup, uint64_t occupancy) {
    const uint32_t low = uint32_t(occupancy) & lookup.maskLow, high = uint32_t(occupancy >> 32) & lookup.maskHigh;
    return lookup.attacks[(low * lookup.magicLow ^ high * lookup.magicHigh) >> lookup.shift];
}
// Rook attack set from square for the given occupancy; includes the first blocker of each ray.
inline uint64_t rookAttacks(int square, uint64_t occupancy) { return sliderAttacks32(RookLookup[square], occupancy); }
// Bishop attack set from square for the given occupancy; includes the first blocker of each ray.
inline uint64_t bishopAttacks(int square, uint64_t occupancy) {
    return sliderAttacks32(BishopLookup[square], occupancy);
}
#else
// Rook attack set from square for the given occupancy; includes the first blocker of each ray.
inline uint64_t rookAttacks(int square, uint64_t occupancy) {
    return RookAttacks[RookOffset[square] +
                       int(((occupancy & RookMask[square]) * RookMagic[square]) >> RookShift[square])];
}
// Bishop attack set from square for the given occupancy; includes the first blocker of each ray.
inline uint64_t bishopAttacks(int square, uint64_t occupancy) {
    return BishopAttacks[BishopOffset[square] +
                         int(((occupancy & BishopMask[square]) * BishopMagic[square]) >> BishopShift[square])];
}
#endif
// Queen attack set: the union of the two.
inline uint64_t queenAttacks(int square, uint64_t occupancy) {
    return rookAttacks(square, occupancy) | bishopAttacks(square, occupancy);
}

// Squares a piece of colour on square attacks; for a pawn its two capture squares.
inline uint64_t pieceAttacks(int colour, int piece, int square, uint64_t occupancy) {
    switch (piece) {
        case PAWN: return LeaperFrom[colour == WHITE ? LEAP_WHITE_ATTACK : LEAP_BLACK_ATTACK][square];
        case KNIGHT: return LeaperFrom[LEAP_KNIGHT][square];
        case BISHOP: return bishopAttacks(square, occupancy);
        case ROOK: return rookAttacks(square, occupancy);
        case QUEEN: return queenAttacks(square, occupancy);
        default: return LeaperFrom[LEAP_KING][square];
    }
}

void initSliderTables();  // square masks first, then rook and bishop tables and the lines
void initLeaperTables();

// Attack set of one slider by walking its rays; the table builder's reference.
uint64_t slowSliderAttacks(int square, uint64_t occupancy, bool rook);
