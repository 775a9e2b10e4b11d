// A strength a person can choose: the engine plays like a player of a
// rating, not like a random mover. Below full strength it searches fewer
// nodes the lower the rating, looks at its few best moves, and chooses among
// them at random, a move the further below the best the less likely, with a
// spread that widens as the rating falls. docs/strength.md gives how the
// ratings were measured against Stockfish's own.
#pragma once

#include <cstdint>

#include "engine/game.h"

// The ratings a person can choose; FULL_STRENGTH means the engine's full strength.
constexpr int LEAST_STRENGTH = 1000;
constexpr int FULL_STRENGTH = 2500;
extern int playingStrength;

// think(), at the chosen strength: the move to play and its score.
Decision thinkAtStrength();

// The choices' random numbers start from a seed: the same seed, the same
// choices in the same positions. A process is seeded at start-up, anew each
// time (freshStrengthSeed), so that a game lost to the engine cannot be won
// the next time by repeating it, unless a fixed seed is asked for
// (driver/options.h). An engine never seeded (the fuzz target, the tests
// that run the engine in their own process) starts from the same fixed seed
// every run, so that it chooses alike every run.
void seedStrength(uint64_t seed);
// A seed that no two processes are likely to share: the system's entropy and the clock.
uint64_t freshStrengthSeed();

// The strength of a freshly started engine (full), and its choices' random
// numbers from the seed it was given.
void resetStrength();
