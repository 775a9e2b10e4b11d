#include "eval/weights.h"

#include <cstdio>

// The fitted weights. They began as values of the usual kind (the material
// and placement of the classic evaluation for the middlegame) and were
// fitted by tools/tune_eval to the results of the engine's own games by the
// logistic method: 8,000 games of the engine against itself at 1 s + 0.01 s
// a move, 198,918 quiet positions from them, 400 passes with a pull of 1e-7
// towards the starting values (the error from 0.096091 to 0.094177):
//
//   tools/tuning_positions.sh 8000 /tmp/tune 14
//   build/tune_eval fit /tmp/tune/positions.txt 400 1e-7 > weights.txt
//
// docs/strength.md gives the games they won. Data, not code: the engine
// never changes them, the tuner does in its own process.
// clang-format off
PhasedWeight evalWeights[TERM_COUNT] = {
    // material
    {85, 110}, {371, 349}, {376, 363}, {537, 600}, {1122, 1181},
    // piece square
    {0, 0}, {0, 0}, {5, 0}, {5, 0}, {-1, 5}, {8, 3}, {5, 8}, {-9, 0},
    {1, 6}, {6, 5}, {5, 4}, {-1, 9}, {5, 10}, {-6, 10}, {13, 5}, {17, 1},
    {1, 21}, {1, 19}, {17, 17}, {20, 10}, {30, 37}, {28, 35}, {39, 32}, {38, 34},
    {56, 58}, {50, 59}, {56, 56}, {56, 54}, {0, 0}, {0, 0}, {5, 0}, {5, 0},
    {-50, -25}, {-40, -21}, {-24, -12}, {-26, -13}, {-39, -20}, {-18, -9}, {5, 2}, {12, 3},
    {-30, -14}, {1, 1}, {7, 4}, {18, 8}, {-23, -14}, {6, 2}, {20, 10}, {23, 17},
    {-27, -14}, {12, 6}, {23, 10}, {31, 16}, {-30, -15}, {-1, -1}, {20, 10}, {26, 12},
    {-35, -17}, {-19, -9}, {5, 2}, {6, 4}, {-51, -25}, {-40, -20}, {-25, -12}, {-25, -12},
    {-22, -11}, {-10, -4}, {-12, -5}, {-9, -2}, {-6, -6}, {16, -2}, {4, 0}, {7, 0},
    {-9, -6}, {7, 3}, {21, 11}, {8, 8}, {-10, -4}, {5, 4}, {4, 5}, {26, 10},
    {-11, -5}, {11, 5}, {11, 5}, {21, 11}, {-6, -4}, {1, 2}, {17, 9}, {14, 8},
    {-5, -2}, {0, 1}, {5, 1}, {6, 3}, {-20, -10}, {-10, -5}, {-5, -2}, {-5, -2},
    {-9, -3}, {-3, -1}, {12, -4}, {15, -7}, {-11, -2}, {-2, -3}, {0, -5}, {3, -4},
    {-7, 0}, {-1, 0}, {9, 0}, {5, 0}, {-3, -1}, {5, 0}, {6, 0}, {9, 1},
    {-4, 3}, {6, 2}, {8, 3}, {11, 1}, {-4, 3}, {2, 2}, {13, 3}, {7, 4},
    {10, 1}, {8, -2}, {16, 2}, {16, 1}, {0, 1}, {0, 2}, {5, 1}, {6, 1},
    {-19, -10}, {-10, -5}, {-1, -2}, {4, -1}, {-8, -5}, {0, -1}, {9, 1}, {10, 2},
    {-11, -5}, {0, 2}, {15, 9}, {6, 4}, {-7, -2}, {4, 2}, {9, 6}, {13, 8},
    {-5, -2}, {4, 2}, {10, 6}, {15, 9}, {-9, -5}, {0, 0}, {14, 8}, {11, 6},
    {-6, -2}, {0, 0}, {5, 3}, {6, 3}, {-20, -10}, {-10, -5}, {-5, -2}, {0, 0},
    {15, -42}, {30, -27}, {4, -17}, {4, -13}, {14, -20}, {11, -9}, {-10, 2}, {-20, 4},
    {-20, -15}, {-29, 0}, {-30, 10}, {-39, 19}, {-30, -9}, {-40, 6}, {-40, 19}, {-51, 25},
    {-40, -10}, {-50, 6}, {-50, 19}, {-60, 27}, {-50, -14}, {-60, 2}, {-60, 11}, {-70, 20},
    {-60, -25}, {-70, -9}, {-70, 2}, {-80, 5}, {-70, -40}, {-80, -25}, {-80, -15}, {-90, -10},
    // mobility
    {5, 4}, {6, 3}, {3, 5}, {2, 6},
    // passed pawn
    {0, 0}, {1, 5}, {1, 9}, {4, 21}, {23, 45}, {38, 74}, {63, 118}, {0, 0},
    // passed free
    {0, 0}, {1, 0}, {-3, 5}, {-2, 13}, {2, 22}, {13, 43}, {19, 70}, {0, 0},
    // passed supported
    {0, 0}, {0, 0}, {0, 4}, {2, 8}, {4, 12}, {12, 17}, {10, 25}, {0, 0},
    // passed kings
    {0, 0}, {3, 1}, {-1, 3}, {5, 10}, {-4, 17}, {-4, 25}, {-2, 22}, {0, 0},
    // doubled pawn
    {-11, -16},
    // isolated pawn
    {-9, -12},
    // backward pawn
    {-6, -8},
    // candidate pawn
    {0, 0}, {1, 1}, {3, 2}, {4, 9}, {6, 16}, {12, 28}, {0, 0}, {0, 0},
    // king shield
    {16, -11},
    // king open file
    {-18, -3},
    // king attack
    {-9, 0}, {-15, 0}, {-10, 0}, {-15, -9},
    // rook open file
    {26, 3},
    // rook half-open file
    {6, 8},
    // rook seventh
    {13, 24},
    // bishop pair
    {22, 48},
    // knight outpost
    {29, 13},
    // bishop outpost
    {13, 8},
    // pawn threat
    {-33, -25},
    // hanging
    {-22, -16},
    // tempo
    {10, 1},
};
// clang-format on

namespace {

// A build that leaves groups out (weights.h) starts without their weights.
[[maybe_unused]] const bool groupsLeftOut = [] {
    struct Span {
        int group, first, end;
    };
    const Span spans[] = {{PAWN_TERMS, PASSED_PAWN, KING_SHIELD},
                          {KING_TERMS, KING_SHIELD, ROOK_OPEN_FILE},
                          {PIECE_TERMS, ROOK_OPEN_FILE, PAWN_THREAT},
                          {THREAT_TERMS, PAWN_THREAT, TEMPO}};
    for (const Span& span : spans)
        if (!evalHas(span.group))
            for (int term = span.first; term < span.end; term++) evalWeights[term] = {0, 0};
    if (!evalHas(ONE_PHASE))
        for (PhasedWeight& w : evalWeights) {
            const int sum = w.mg + w.eg;
            w.mg = w.eg = int16_t(sum >= 0 ? sum / 2 : (sum - 1) / 2);  // rounded down
        }
    return true;
}();

struct TermBlock {
    int first;
    const char* name;
};
const TermBlock Blocks[] = {
    {MATERIAL, "material"},         {PIECE_SQUARE, "piece square"},   {MOBILITY, "mobility"},
    {PASSED_PAWN, "passed pawn"},   {PASSED_FREE, "passed free"},     {PASSED_SUPPORTED, "passed supported"},
    {PASSED_KINGS, "passed kings"}, {DOUBLED_PAWN, "doubled pawn"},   {ISOLATED_PAWN, "isolated pawn"},
    {BACKWARD_PAWN, "backward pawn"}, {CANDIDATE_PAWN, "candidate pawn"}, {KING_SHIELD, "king shield"},
    {KING_OPEN_FILE, "king open file"}, {KING_ATTACK, "king attack"}, {ROOK_OPEN_FILE, "rook open file"},
    {ROOK_HALF_OPEN_FILE, "rook half-open file"}, {ROOK_SEVENTH, "rook seventh"}, {BISHOP_PAIR, "bishop pair"},
    {KNIGHT_OUTPOST, "knight outpost"}, {BISHOP_OUTPOST, "bishop outpost"}, {PAWN_THREAT, "pawn threat"},
    {HANGING, "hanging"},           {TEMPO, "tempo"},
};

}  // namespace

const char* termName(int term) {
    const char* name = "?";
    for (const TermBlock& b : Blocks)
        if (b.first <= term) name = b.name;
    return name;
}
