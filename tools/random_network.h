// Random networks within the file's bounds (eval/network/format.h), the
// same for the same seed in every build: for the tests, and to try the
// engine before a trained network exists.
#pragma once

#include <cstdint>

#include "eval/network/network.h"

struct RandomNetworkShape {
    int featureLimit = 40;  // weights and biases uniform in +-featureLimit
    int outputLimit = 8;    // output weights uniform in +-outputLimit
    int biasLimit = 20000;  // output biases uniform in +-biasLimit
    int buckets = 1;
    int activation = ACTIVATION_SQUARED_CLIPPED_RELU;
    int scale = 400;
};

// The next of a 64-bit generator (splitmix64).
inline uint64_t nextRandom(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Uniform in -limit..limit.
inline int randomWithin(uint64_t& state, int limit) { return int(nextRandom(state) % uint64_t(2 * limit + 1)) - limit; }

// Fills net (all of it: unused buckets are zero) from seed.
inline void randomNetwork(Network& net, uint64_t seed, const RandomNetworkShape& shape) {
    uint64_t state = seed;
    for (auto& row : net.featureWeights)
        for (int16_t& w : row) w = int16_t(randomWithin(state, shape.featureLimit));
    for (int16_t& b : net.featureBias) b = int16_t(randomWithin(state, shape.featureLimit));
    for (int b = 0; b < MAX_OUTPUT_BUCKETS; b++) {
        for (int16_t& w : net.outputWeights[b])
            w = b < shape.buckets ? int16_t(randomWithin(state, shape.outputLimit)) : 0;
        net.outputBias[b] = b < shape.buckets ? randomWithin(state, shape.biasLimit) : 0;
    }
    net.buckets = shape.buckets;
    net.activation = shape.activation;
    net.scale = shape.scale;
}
