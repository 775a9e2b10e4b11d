#include "search/timeplan.h"

#include "search/limits.h"

uint32_t rootMoveNodes[MAX_MOVES];

namespace {

constexpr int PLAN_FROM_DEPTH = 4;
constexpr double STABLE_SCALE[6] = {1.2, 1.05, 1.0, 0.95, 0.9, 0.85};
constexpr double CHANGE_WEIGHT = 0.5;
constexpr double FALL_UNIT = 150.0;  // centipawns of fall that ask for the share once more
// A best move that took less than EFFORT_KNEE of the iteration's nodes (it
// was found late in the iteration, or its rivals took long to refute) asks
// for up to EFFORT_WEIGHT more of the share, the more the smaller its part.
// In the engine's games the part at depths of 10 and more has a median of
// 0.57; a quarter of the iterations give less than 0.16.
constexpr double EFFORT_KNEE = 0.5, EFFORT_WEIGHT = 0.3;
constexpr double SCALE_LEAST = 0.4, SCALE_MOST = 2.5;

}  // namespace

double bestMoveShare(const Move* list, int count, Move best) {
    uint64_t all = 0, bestNodes = 0;
    for (int i = 0; i < count; i++) {
        all += rootMoveNodes[i];
        if (sameMove(list[i], best)) bestNodes = rootMoveNodes[i];
    }
    return all ? double(bestNodes) / double(all) : 1.0;
}

void planTime(TimePlan& plan, int depth, Move best, int score, double bestShare) {
    plan.changes /= 2;
    if (sameMove(best, plan.best)) {
        plan.stable++;
    } else {
        plan.best = best;
        plan.stable = 0;
        plan.changes += 1;
    }
    double fall = plan.scored && score < plan.lastScore ? (plan.lastScore - score) / FALL_UNIT : 0;
    if (fall > 1) fall = 1;
    plan.lastScore = score;
    plan.scored = true;
    if (depth < PLAN_FROM_DEPTH) return;
    const double effort = bestShare < EFFORT_KNEE ? 1 + EFFORT_WEIGHT * (EFFORT_KNEE - bestShare) / EFFORT_KNEE : 1;
    double scale = STABLE_SCALE[plan.stable < 5 ? plan.stable : 5] * (1 + CHANGE_WEIGHT * plan.changes) * (1 + fall) * effort;
    scale = scale < SCALE_LEAST ? SCALE_LEAST : scale > SCALE_MOST ? SCALE_MOST : scale;
    scaleTimeShare(scale);
}
