// The strong profile's reductions and prunings (search/profile.h), their
// margins and tables. Each was tried in games against the search without it
// (docs/strength.md gives the steps and what they were worth); the values
// are the usual ones of engines of this kind, kept where the games agreed.
#pragma once

#include <cstdint>

// Reverse futility: near the leaves, a side whose static score stands this
// far above beta for each ply left is taken to hold it (a cut-off without a
// search). Only at depths up to REVERSE_FUTILITY_DEPTH.
constexpr int REVERSE_FUTILITY_DEPTH = 6;
constexpr int REVERSE_FUTILITY_MARGIN = 90;

// Futility: a quiet move that does not give check, at a node whose static
// score lies this far below alpha with so many plies left, cannot raise it;
// it is not searched. Indexed by the depth left, 1 to FUTILITY_DEPTH.
constexpr int FUTILITY_DEPTH = 4;
constexpr int FutilityMargin[FUTILITY_DEPTH + 1] = {0, 150, 250, 400, 550};

// Late move pruning: with so few plies left, the quiet moves after the first
// so many (they come last in the order, after the history's best) are not
// searched at all.
constexpr int LATE_MOVE_DEPTH = 4;
constexpr int LateMoveCount[LATE_MOVE_DEPTH + 1] = {0, 5, 9, 14, 21};

// Null move: the reduction grows with the depth, and with how far the static
// score stands above beta; below NULL_VERIFY_DEPTH a fail-high is believed
// at once, above it a search without null moves must confirm it (zugzwang).
constexpr int NULL_BASE_REDUCTION = 3;
constexpr int NULL_DEPTH_DIVISOR = 4;
constexpr int NULL_SURPLUS_UNIT = 200;
constexpr int NULL_SURPLUS_MOST = 3;
constexpr int NULL_VERIFY_DEPTH = 12;

// Late move reductions: a quiet move late in the order is searched first
// with fewer plies, ln(depth) ln(moves) / LMR_DIVISOR of them (rounded),
// and again at full depth only if it beats alpha. One ply less at the main
// line's nodes.
constexpr int LMR_DEPTH = 3;  // the least depth that reduces
constexpr double LMR_BASE = 0.75, LMR_DIVISOR = 2.25;
constexpr int LMR_TABLE = 64;

// Internal reduction: from this depth on, a node without a move from the
// table is searched a ply shallower.
constexpr int INTERNAL_REDUCTION_DEPTH = 4;

// Beside other threads, from this depth on a move another thread is
// searching at the same node waits for the end of the list.
constexpr int SHARED_WORK_DEPTH = 5;

// Aspiration: from this depth on the root searches a window around the last
// iteration's score, this many centipawns each way, widened (doubled) when
// the score falls outside.
constexpr int ASPIRATION_DEPTH = 5;
constexpr int ASPIRATION_WINDOW = 25;

// ln x for the reduction table, computed when the program is compiled.
constexpr double naturalLog(double x) {
    // ln x = 2 atanh((x - 1) / (x + 1)), a series that converges for every x > 0.
    const double y = (x - 1) / (x + 1), y2 = y * y;
    double term = y, sum = 0;
    for (int k = 1; k < 200; k += 2) {
        sum += term / k;
        term *= y2;
    }
    return 2 * sum;
}

struct ReductionTable {
    int8_t plies[LMR_TABLE][LMR_TABLE];  // by depth, then by the move's number
};
constexpr ReductionTable makeReductions() {
    // Each logarithm once: a compiler bounds the steps of a constant's evaluation.
    double logs[LMR_TABLE] = {};
    for (int i = 1; i < LMR_TABLE; i++) logs[i] = naturalLog(i);
    ReductionTable t{};
    for (int d = 1; d < LMR_TABLE; d++)
        for (int m = 1; m < LMR_TABLE; m++) t.plies[d][m] = int8_t(LMR_BASE + logs[d] * logs[m] / LMR_DIVISOR);
    return t;
}
inline constexpr ReductionTable LateMoveReduction = makeReductions();
