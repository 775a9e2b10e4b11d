// The network's output: the integer evaluation of an accumulator, in
// centipawns for the side to move.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "eval/network/accumulator.h"

// The output bucket of a board of pieces pieces: (pieces - 2) * B / 32, held
// within the buckets for a set-up with more than 32 pieces.
inline int outputBucket(int pieces, int buckets) {
    const int bucket = (pieces - 2) * buckets / 32;
    return bucket < 0 ? 0 : bucket >= buckets ? buckets - 1 : bucket;
}

// Centipawns for side (the side to move) of the accumulator of board, which
// gives the bucket. With the squared clipped ReLU
//   (sum / QA + outputBias) * SCALE / (QA * QB),
// with the clipped ReLU (sum + outputBias) * SCALE / (QA * QB), each division
// truncating toward zero; in 64 bits, where the product with SCALE may pass
// int32 (the result does not: format.h). Not held within any score range:
// the caller keeps it off the mates. A network must be loaded.
inline int evaluateNetwork(const Accumulator& accumulator, const uint64_t* board, int side) {
    const Network& net = activeNetwork;
    assert(networkLoaded());
    const int bucket = net.buckets > 1 ? outputBucket(popCount(board[WHITE] | board[BLACK]), net.buckets) : 0;
    const int16_t *us = accumulator.values[side], *them = accumulator.values[side ^ 1];
    const int16_t* weights = net.outputWeights[bucket];
    int64_t sum;
    if (net.activation == ACTIVATION_SQUARED_CLIPPED_RELU)
        sum = networkKernels->squaredClippedSum(us, them, weights) / NETWORK_QA;
    else
        sum = networkKernels->clippedSum(us, them, weights);
    return int((sum + net.outputBias[bucket]) * net.scale / (NETWORK_QA * NETWORK_QB));
}
