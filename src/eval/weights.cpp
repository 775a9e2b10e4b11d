#include "eval/weights.h"

#include <cstdio>

// The fitted weights. They began as values of the usual kind (the material
// and placement of the classic evaluation for the middlegame), and
// tools/tune_eval fitted them to the results of the engine's own games by
// the logistic method (docs/strength.md gives the command, the games and the
// fit); until a fit replaces them they are those starting values. Data, not
// code: the engine never changes them, the tuner does in its own process.
// clang-format off
PhasedWeight evalWeights[TERM_COUNT] = {
    // material
    {85, 110}, {370, 350}, {380, 370}, {540, 600}, {1120, 1180},
    // piece square
    {0, 0}, {0, 0}, {5, 0}, {5, 0}, {0, 0}, {0, 0}, {5, 0}, {0, 0},
    {2, 5}, {2, 5}, {12, 5}, {7, 5}, {3, 10}, {8, 10}, {8, 10}, {18, 10},
    {5, 20}, {10, 20}, {10, 20}, {20, 20}, {30, 35}, {30, 35}, {40, 35}, {35, 35},
    {55, 55}, {50, 55}, {55, 55}, {55, 55}, {0, 0}, {0, 0}, {5, 0}, {5, 0},
    {-50, -25}, {-40, -20}, {-25, -12}, {-25, -12}, {-40, -20}, {-20, -10}, {5, 2}, {10, 5},
    {-30, -15}, {5, 2}, {20, 10}, {20, 10}, {-30, -15}, {5, 2}, {20, 10}, {30, 15},
    {-30, -15}, {10, 5}, {20, 10}, {30, 15}, {-30, -15}, {0, 0}, {20, 10}, {20, 10},
    {-35, -18}, {-20, -10}, {5, 2}, {5, 2}, {-50, -25}, {-40, -20}, {-25, -12}, {-25, -12},
    {-20, -10}, {-10, -5}, {-5, -2}, {-5, -2}, {-10, -5}, {5, 2}, {5, 2}, {5, 2},
    {-10, -5}, {10, 5}, {20, 10}, {15, 8}, {-10, -5}, {5, 2}, {15, 8}, {20, 10},
    {-10, -5}, {10, 5}, {10, 5}, {20, 10}, {-10, -5}, {0, 0}, {15, 8}, {15, 8},
    {-5, -2}, {0, 0}, {5, 2}, {5, 2}, {-20, -10}, {-10, -5}, {-5, -2}, {-5, -2},
    {0, 0}, {0, 0}, {5, 0}, {10, 0}, {-5, 0}, {0, 0}, {5, 0}, {5, 0},
    {-5, 0}, {0, 0}, {10, 0}, {5, 0}, {-5, 0}, {5, 0}, {5, 0}, {10, 0},
    {-5, 0}, {5, 0}, {5, 0}, {10, 0}, {-5, 0}, {0, 0}, {10, 0}, {5, 0},
    {10, 0}, {10, 0}, {15, 0}, {15, 0}, {0, 0}, {0, 0}, {5, 0}, {5, 0},
    {-20, -10}, {-10, -5}, {-5, -2}, {0, 0}, {-10, -5}, {0, 0}, {8, 4}, {5, 2},
    {-10, -5}, {2, 1}, {15, 8}, {10, 5}, {-2, -1}, {5, 2}, {10, 5}, {15, 8},
    {-5, -2}, {5, 2}, {10, 5}, {15, 8}, {-10, -5}, {0, 0}, {15, 8}, {10, 5},
    {-5, -2}, {0, 0}, {5, 2}, {5, 2}, {-20, -10}, {-10, -5}, {-5, -2}, {0, 0},
    {20, -40}, {30, -25}, {10, -15}, {0, -10}, {10, -25}, {10, -10}, {-10, 0}, {-20, 5},
    {-20, -15}, {-30, 0}, {-30, 10}, {-40, 20}, {-30, -10}, {-40, 5}, {-40, 20}, {-50, 30},
    {-40, -10}, {-50, 5}, {-50, 20}, {-60, 30}, {-50, -15}, {-60, 0}, {-60, 10}, {-70, 20},
    {-60, -25}, {-70, -10}, {-70, 0}, {-80, 5}, {-70, -40}, {-80, -25}, {-80, -15}, {-90, -10},
    // mobility
    {4, 4}, {5, 5}, {2, 4}, {1, 2},
    // passed pawn
    {0, 0}, {0, 5}, {5, 10}, {10, 20}, {20, 40}, {35, 70}, {60, 110}, {0, 0},
    // passed free
    {0, 0}, {0, 0}, {0, 5}, {0, 10}, {5, 20}, {10, 35}, {15, 60}, {0, 0},
    // passed supported
    {0, 0}, {0, 0}, {0, 3}, {2, 6}, {5, 10}, {8, 15}, {10, 25}, {0, 0},
    // passed kings
    {0, 0}, {0, 0}, {0, 2}, {0, 4}, {0, 7}, {0, 10}, {0, 14}, {0, 0},
    // doubled pawn
    {-10, -20},
    // isolated pawn
    {-10, -12},
    // backward pawn
    {-8, -10},
    // candidate pawn
    {0, 0}, {0, 2}, {2, 5}, {5, 10}, {8, 18}, {12, 28}, {0, 0}, {0, 0},
    // king shield
    {10, 0},
    // king open file
    {-15, 0},
    // king attack
    {-6, 0}, {-5, 0}, {-7, 0}, {-9, 0},
    // rook open file
    {25, 10},
    // rook half-open file
    {12, 6},
    // rook seventh
    {15, 25},
    // bishop pair
    {30, 50},
    // knight outpost
    {20, 10},
    // bishop outpost
    {10, 5},
    // pawn threat
    {-35, -25},
    // hanging
    {-20, -15},
    // tempo
    {12, 5},
};
// clang-format on

namespace {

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
