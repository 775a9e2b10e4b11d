#include "eval/pawns.h"

#include "board/types.h"

namespace {

// The rank of square from colour's side, 0 its home rank.
inline int rankFrom(int colour, int square) { return colour == WHITE ? square >> 3 : 7 - (square >> 3); }

// All squares on the ranks strictly ahead of square's rank, from colour's side.
inline uint64_t ranksAhead(int colour, int square) {
    const int rank = square >> 3;
    return colour == WHITE ? (rank == 7 ? 0 : ~0ull << (8 * (rank + 1))) : (rank == 0 ? 0 : ~0ull >> (8 * (8 - rank)));
}

inline uint64_t pawnAttackSet(int colour, uint64_t pawns) {
    const uint64_t notA = ~FILE_A, notH = ~(FILE_A << 7);
    return colour == WHITE ? ((pawns & notA) << 7) | ((pawns & notH) << 9) : ((pawns & notH) >> 7) | ((pawns & notA) >> 9);
}

inline void count(int16_t* counts, int term, int n) {
    if (counts) counts[term] = int16_t(counts[term] + n);
}

}  // namespace

uint64_t squaresAhead(int colour, int square) { return ranksAhead(colour, square) & fileSet(square & 7); }

uint64_t passedSpan(int colour, int square) {
    const int file = square & 7;
    return ranksAhead(colour, square) & (fileSet(file) | besideFiles(file));
}

PawnStructure scorePawns(uint64_t whitePawns, uint64_t blackPawns, int16_t* counts) {
    PawnStructure p = {0, 0, {0, 0}};
    const uint64_t sets[2] = {whitePawns, blackPawns};
    for (int colour = WHITE; colour <= BLACK; colour++) {
        const int sign = colour == WHITE ? 1 : -1;
        const uint64_t own = sets[colour], enemy = sets[colour ^ 1];
        const uint64_t enemyAttacks = pawnAttackSet(colour ^ 1, enemy);
        auto add = [&](int term, int n) {
            p.mg += sign * n * evalWeights[term].mg;
            p.eg += sign * n * evalWeights[term].eg;
            count(counts, term, sign * n);
        };
        for (uint64_t set = own; set;) {
            const int s = lowestSquare(set);
            set &= set - 1;
            const int file = s & 7, rank = rankFrom(colour, s);
            const uint64_t ahead = squaresAhead(colour, s);
            const bool doubled = (ahead & own) != 0;
            const bool isolated = (besideFiles(file) & own) == 0;
            if (doubled) add(DOUBLED_PAWN, 1);
            if (isolated) add(ISOLATED_PAWN, 1);
            // Passed: no enemy pawn ahead on its file or beside it. Only the
            // front pawn of a doubled pair counts.
            if (!(passedSpan(colour, s) & enemy) && !doubled) {
                p.passed[colour] |= SetMask[s];
                add(PASSED_PAWN + rank, 1);
                continue;
            }
            // Backward: no own pawn beside it and not ahead of it can defend
            // it, and the square before it is held by an enemy pawn.
            const uint64_t stop = colour == WHITE ? SetMask[s] << 8 : SetMask[s] >> 8;
            const uint64_t supporters = besideFiles(file) & own & ~ranksAhead(colour, s);
            if (!isolated && !supporters && (stop & enemyAttacks)) add(BACKWARD_PAWN, 1);
            // Candidate: its file ahead is free of pawns, and at least as many
            // own pawns as enemy ones stand on the files beside, able to help.
            if (!(ahead & (own | enemy)) && !doubled) {
                const uint64_t helpers = besideFiles(file) & own & ~ranksAhead(colour, s);
                const uint64_t stoppers = passedSpan(colour, s) & enemy;
                if (popCount(helpers) >= popCount(stoppers)) add(CANDIDATE_PAWN + rank, 1);
            }
        }
    }
    return p;
}

const PawnStructure& probePawns(PawnTable& table, uint64_t whitePawns, uint64_t blackPawns) {
    const uint64_t mixed = (whitePawns * 0x9e3779b97f4a7c15ull) ^ (blackPawns * 0xc2b2ae3d27d4eb4full);
    PawnTableEntry& e = table.entries[mixed >> (64 - PAWN_TABLE_BITS)];
    if (e.white != whitePawns || e.black != blackPawns) {
        e.white = whitePawns;
        e.black = blackPawns;
        e.structure = scorePawns(whitePawns, blackPawns);
    }
    return e.structure;
}

void clearPawnTable(PawnTable& table) {
    // Every entry then holds the structure without pawns, which scores nothing
    // and has no passed pawn: a zeroed table is an empty one.
    for (PawnTableEntry& e : table.entries) e = {0, 0, {0, 0, {0, 0}}};
}
