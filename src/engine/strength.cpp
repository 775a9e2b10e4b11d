#include "engine/strength.h"

#include <cmath>
#include <random>

#include "board/game.h"
#include "search/limits.h"
#include "search/search.h"

int playingStrength = FULL_STRENGTH;

namespace {

// The lines a limited engine chooses from.
constexpr int STRENGTH_LINES = 4;
// Nodes a move: NODES_AT_LEAST at the lowest rating, twice as many for every
// NODES_DOUBLING more points.
constexpr double NODES_AT_LEAST = 60.0, NODES_DOUBLING = 110.0;
// The spread of the choice, in centipawns: a move that far below the best is
// e times less likely than the best. It falls to nothing at full strength.
// A mate counts as SCORE_HELD ahead: a weak player misses a mate now and
// then, as he misses a won piece.
constexpr double SPREAD_PER_POINT = 1.0 / 3.0;
constexpr int SCORE_HELD = 1000;

std::mt19937_64 choices(20261222);

double nodesFor(int strength) { return NODES_AT_LEAST * std::exp2((strength - LEAST_STRENGTH) / NODES_DOUBLING); }

}  // namespace

Decision thinkAtStrength() {
    if (playingStrength >= FULL_STRENGTH) return think();
    const int lines = searchLines;
    const double limit = nodeLimit, nodes = nodesFor(playingStrength);
    searchLines = STRENGTH_LINES;
    if (!limit || nodes < limit) nodeLimit = nodes;
    Decision d = think();
    searchLines = lines;
    nodeLimit = limit;
    Move moves[STRENGTH_LINES];
    int scores[STRENGTH_LINES];
    const int count = lastSearchLines(moves, scores, STRENGTH_LINES);
    if (count < 2 || !d.move) return d;
    const double spread = (FULL_STRENGTH - playingStrength) * SPREAD_PER_POINT;
    auto held = [](int score) { return score > SCORE_HELD ? SCORE_HELD : score < -SCORE_HELD ? -SCORE_HELD : score; };
    double weights[STRENGTH_LINES], total = 0;
    for (int i = 0; i < count; i++) {
        weights[i] = std::exp((held(scores[i]) - held(scores[0])) / spread);
        total += weights[i];
    }
    double pick = std::uniform_real_distribution<double>(0, total)(choices);
    int chosen = 0;
    while (chosen + 1 < count && pick >= weights[chosen]) pick -= weights[chosen++];
    return {moves[chosen], scores[chosen]};
}

void resetStrength() {
    playingStrength = FULL_STRENGTH;
    choices.seed(20261222);
}
