#include "search/timeplan.h"

#include "search/limits.h"

uint32_t rootMoveNodes[MAX_MOVES];

namespace {

constexpr int PLAN_FROM_DEPTH = 4;
constexpr double STABLE_SCALE[6] = {1.25, 1.1, 1.0, 0.9, 0.8, 0.7};
constexpr double CHANGE_WEIGHT = 0.5;
constexpr double FALL_UNIT = 150.0;  // centipawns of fall that ask for the share once more
// The scale by the best move's share of the iteration's nodes: EFFORT_BASE
// at a share of 1, EFFORT_WEIGHT more for each part less. In the engine's
// games the share at depths of 10 and more has a median of 0.57 (a quarter
// of the iterations below 0.16, a quarter above 0.87), where the scale is
// about 1: a move that took nearly all the nodes gets 0.7 of the time, one
// found late or with close rivals up to 1.3 times.
constexpr double EFFORT_BASE = 0.7, EFFORT_WEIGHT = 0.6;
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
    double scale = STABLE_SCALE[plan.stable < 5 ? plan.stable : 5] * (1 + CHANGE_WEIGHT * plan.changes) * (1 + fall) *
                   (EFFORT_BASE + EFFORT_WEIGHT * (1 - bestShare));
    scale = scale < SCALE_LEAST ? SCALE_LEAST : scale > SCALE_MOST ? SCALE_MOST : scale;
    scaleTimeShare(scale);
}
