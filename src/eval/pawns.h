// The pawn structure for the strong profile's evaluation (eval/tapered.h):
// passed, doubled, isolated, backward and candidate pawns, scored from the
// pawns alone and kept in a small table of pawn structures, so that a
// structure met again (most are, many times over in a search) costs one
// look. Each search thread has its own table.
#pragma once

#include <cstdint>

#include "eval/weights.h"

// Bit helpers over files and ranks, a1 = bit 0.
constexpr uint64_t FILE_A = 0x0101010101010101ull;
inline uint64_t fileSet(int file) { return FILE_A << file; }
// The files beside file (one or two of them).
inline uint64_t besideFiles(int file) {
    return (file > 0 ? fileSet(file - 1) : 0) | (file < 7 ? fileSet(file + 1) : 0);
}
// The squares ahead of square, from colour's side, on its own file.
uint64_t squaresAhead(int colour, int square);
// The squares a pawn of colour on square would pass on its way and those
// beside them (where an enemy pawn would stop it or take it).
uint64_t passedSpan(int colour, int square);

// A structure's score and what the evaluation needs of it afterwards.
struct PawnStructure {
    int mg, eg;          // White's side
    uint64_t passed[2];  // each side's passed pawns
};

// The structure of the two pawn sets, scored; with counts when given (the
// tuner's trace: each term's number for White less Black's).
PawnStructure scorePawns(uint64_t whitePawns, uint64_t blackPawns, int16_t* counts = nullptr);

// A table of scored structures, by the two pawn sets. 2^PAWN_TABLE_BITS
// entries; an entry holds its sets, so a hit is never another structure's.
constexpr int PAWN_TABLE_BITS = 13;
struct PawnTableEntry {
    uint64_t white, black;
    PawnStructure structure;
};
struct PawnTable {
    PawnTableEntry entries[1 << PAWN_TABLE_BITS];
};

// The structure, from the table when it holds it, else scored and kept.
const PawnStructure& probePawns(PawnTable& table, uint64_t whitePawns, uint64_t blackPawns);
// An empty table: zeroed (a zeroed entry is the pawnless structure, rightly scored).
void clearPawnTable(PawnTable& table);
