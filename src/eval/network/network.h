// The evaluation network in memory, and the one network the engine uses.
#pragma once

#include <cstdint>

#include "eval/network/format.h"

// Hidden values a view. A build sets another (TARNOK_NETWORK_HIDDEN) to
// measure a smaller or larger network; the file must then have the same.
#ifndef TARNOK_NETWORK_HIDDEN
#define TARNOK_NETWORK_HIDDEN 256
#endif
constexpr int NETWORK_HIDDEN = TARNOK_NETWORK_HIDDEN;
// Whole 64-byte lines a view (the widest path reads 32 bytes at a time), and
// halves of the output sum that fit in int32 (format.h).
static_assert(NETWORK_HIDDEN % 32 == 0 && NETWORK_HIDDEN >= 32 && NETWORK_HIDDEN <= 512,
              "hidden values a view: a multiple of 32, from 32 to 512");

constexpr int MAX_OUTPUT_BUCKETS = 8;

// The file's arrays as the engine reads them (format.h), each row on its own
// cache lines, and the header's numbers. buckets 0: no network loaded.
struct Network {
    alignas(64) int16_t featureWeights[NETWORK_INPUTS][NETWORK_HIDDEN];
    alignas(64) int16_t featureBias[NETWORK_HIDDEN];
    alignas(64) int16_t outputWeights[MAX_OUTPUT_BUCKETS][2 * NETWORK_HIDDEN];
    int32_t outputBias[MAX_OUTPUT_BUCKETS];
    int buckets;
    int activation;  // NetworkActivation
    int scale;       // SCALE; QA and QB are NETWORK_QA and NETWORK_QB
};

// The network the engine evaluates with; changed only by a load that succeeds.
extern Network activeNetwork;

inline bool networkLoaded() { return activeNetwork.buckets > 0; }
