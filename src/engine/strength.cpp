#include "engine/strength.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <random>

#include "board/game.h"
#include "search/limits.h"
#include "search/search.h"

int playingStrength = FULL_STRENGTH;

namespace {

// The lines a limited engine chooses from.
constexpr int STRENGTH_LINES = 4;
// Nodes a move at each hundred points from LEAST_STRENGTH, between them
// as many more for each point; measured against Stockfish's own ratings
// with the network (docs/strength.md). From SPREAD_ZERO (index 12) one line
// is searched, not STRENGTH_LINES.
constexpr double NODES_AT[] = {20,   140,   280,    420,    560,    1100,    2000,    4000,
                               8000, 27000, 90000, 240000, 480000, 1000000, 2000000, 6400000};
// The spread of the choice, in centipawns: a move that far below the best is
// e times less likely than the best. It falls to nothing at SPREAD_ZERO;
// from there to full strength the engine plays its best line, and the nodes
// alone set the strength.
// A mate the search has found is played: a weaker player misses mates by
// not seeing them (fewer nodes), and a mate the engine shows is one it
// gives. A line that is mated counts SCORE_HELD behind. Below SPREAD_KNEE (where Stockfish's
// ratings, the measure, end) it widens faster: a beginner hangs pieces.
constexpr double SPREAD_PER_POINT = 1.0 / 40.0, SPREAD_ZERO = 2200, SPREAD_KNEE = 1400, SPREAD_BELOW_KNEE = 1.0 / 2.0;
constexpr int SCORE_HELD = 1000;

// The seed of an engine that is never given one.
constexpr uint64_t UNSEEDED = 20261222;
uint64_t strengthSeed = UNSEEDED;
std::mt19937_64 choices(UNSEEDED);

double nodesFor(int strength) {
    const int step = (strength - LEAST_STRENGTH) / 100;
    if (step + 1 >= int(sizeof NODES_AT / sizeof NODES_AT[0])) return NODES_AT[step];
    const double part = (strength - LEAST_STRENGTH - 100 * step) / 100.0;
    return NODES_AT[step] * std::pow(NODES_AT[step + 1] / NODES_AT[step], part);
}

// The line played, of count (best first): the best when it mates, else one
// at random, a line the further below the best the less likely.
int chooseLine(const int* scores, int count) {
    if (scores[0] > MATE_SCORE_FLOOR) return 0;
    const double spread = (SPREAD_ZERO - playingStrength) * SPREAD_PER_POINT +
                          (playingStrength < SPREAD_KNEE ? (SPREAD_KNEE - playingStrength) * SPREAD_BELOW_KNEE : 0);
    auto held = [](int score) { return score > SCORE_HELD ? SCORE_HELD : score < -SCORE_HELD ? -SCORE_HELD : score; };
    double weights[STRENGTH_LINES], total = 0;
    for (int i = 0; i < count; i++) {
        weights[i] = std::exp((held(scores[i]) - held(scores[0])) / spread);
        total += weights[i];
    }
    double pick = std::uniform_real_distribution<double>(0, total)(choices);
    int chosen = 0;
    while (chosen + 1 < count && pick >= weights[chosen]) pick -= weights[chosen++];
    return chosen;
}

}  // namespace

Decision thinkAtStrength() {
    if (playingStrength >= FULL_STRENGTH) return think();
    const int lines = searchLines;
    const double limit = nodeLimit, nodes = nodesFor(playingStrength);
    if (!limit || nodes < limit) nodeLimit = nodes;
    // From SPREAD_ZERO there is no choice to make: the best line of fewer nodes.
    const bool choosing = playingStrength < SPREAD_ZERO;
    if (choosing) searchLines = STRENGTH_LINES;
    Decision d = think();
    searchLines = lines;
    nodeLimit = limit;
    if (!choosing) return d;
    Move moves[STRENGTH_LINES];
    int scores[STRENGTH_LINES];
    const int count = lastSearchLines(moves, scores, STRENGTH_LINES);
    if (count < 2 || !d.move) return d;
    const int chosen = chooseLine(scores, count);
    // The front end's last line is the chosen move's: its score is the one
    // the engine plays for (a mate it shows is a mate it means to give).
    reportChosenLine(chosen);
    return {moves[chosen], scores[chosen]};
}

void seedStrength(uint64_t seed) {
    strengthSeed = seed;
    choices.seed(seed);
}

uint64_t freshStrengthSeed() {
    // Processes started in the same clock tick differ by the entropy; a
    // system without an entropy source still differs by the clock.
    uint64_t seed = uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
    try {
        std::random_device entropy;
        seed ^= uint64_t(entropy()) << 32 | entropy();
    } catch (const std::exception&) {
        // no entropy source: the clock alone
    }
    return seed;
}

void resetStrength() {
    playingStrength = FULL_STRENGTH;
    choices.seed(strengthSeed);
}
