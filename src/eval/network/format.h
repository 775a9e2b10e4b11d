// The network file: the one format the engine reads and the trainer writes,
// and the feature index both sides compute.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/types.h"

// Network file, all fields little-endian: a 48-byte header, then the payload.
//   bytes  0- 7  magic       "TARNOKNN"
//   bytes  8-11  version     NETWORK_VERSION
//   bytes 12-15  inputs      NETWORK_INPUTS (768)
//   bytes 16-19  hidden      H, hidden values a view (the engine's NETWORK_HIDDEN)
//   bytes 20-23  buckets     B, output buckets (1 to MAX_OUTPUT_BUCKETS)
//   bytes 24-27  activation  ACTIVATION_CLIPPED_RELU (1) or ACTIVATION_SQUARED_CLIPPED_RELU (2)
//   bytes 28-31  QA          the first layer's scale, NETWORK_QA (255)
//   bytes 32-35  QB          the output weights' scale, NETWORK_QB (64)
//   bytes 36-39  SCALE       centipawns of an output of 1.0 (400; 1 to SCALE_LIMIT)
//   bytes 40-43  payload     bytes of the payload
//   bytes 44-47  checksum    FNV-1a, 32 bits, of the payload bytes
// Payload, in order:
//   int16 featureWeights[768][H]  row f: feature f's H weights
//   int16 featureBias[H]
//   int16 outputWeights[B][2H]    the first H for the side to move's half, the next H for the other's
//   int32 outputBias[B]
//
// Feature of a piece seen from view v (WHITE or BLACK):
//   (relative * 6 + kind) * 64 + square'
// relative 0 for v's own pieces and 1 for the other side's, kind 0 pawn .. 5
// king, square' the square for White's view and square ^ 56 (ranks flipped)
// for Black's. A position and its mirror image so give the same features.
//
// The scales and bounds below keep every sum the engine forms in its type:
// an accumulator of a bias and 32 features stays within int16 (33 * 505), a
// clipped value times an output weight within int16 (255 * 64), a half of
// the output sum, H values of 255^2 * 64, within int32 for H up to 512, and
// the evaluation, (2H * 255 * 64 + 64 * QA * QB) * SCALE / (QA * QB) at most,
// within int32.

constexpr char NETWORK_MAGIC[8] = {'T', 'A', 'R', 'N', 'O', 'K', 'N', 'N'};
constexpr uint32_t NETWORK_VERSION = 1;
constexpr int NETWORK_INPUTS = 768;
constexpr int NETWORK_HEADER_BYTES = 48;

// Byte offsets of the header's words after the magic.
enum NetworkHeaderField {
    HEADER_VERSION = 8,
    HEADER_INPUTS = 12,
    HEADER_HIDDEN = 16,
    HEADER_BUCKETS = 20,
    HEADER_ACTIVATION = 24,
    HEADER_QA = 28,
    HEADER_QB = 32,
    HEADER_SCALE = 36,
    HEADER_PAYLOAD = 40,
    HEADER_CHECKSUM = 44,
};

enum NetworkActivation { ACTIVATION_CLIPPED_RELU = 1, ACTIVATION_SQUARED_CLIPPED_RELU = 2 };

constexpr int NETWORK_QA = 255;
constexpr int NETWORK_QB = 64;
constexpr int SCALE_LIMIT = 65535;
constexpr int FEATURE_WEIGHT_LIMIT = 505;                        // |feature weight| and |feature bias|
constexpr int OUTPUT_WEIGHT_LIMIT = 64;                          // |output weight|: 1.0
constexpr int OUTPUT_BIAS_LIMIT = 64 * NETWORK_QA * NETWORK_QB;  // |output bias|: 64.0

// Payload bytes of a network of hidden values a view and buckets.
constexpr size_t networkPayloadBytes(int hidden, int buckets) {
    return size_t(NETWORK_INPUTS) * hidden * 2 + size_t(hidden) * 2 + size_t(buckets) * 2 * hidden * 2 +
           size_t(buckets) * 4;
}

// FNV-1a, 32 bits, of size bytes.
inline uint32_t payloadChecksum(const uint8_t* bytes, size_t size) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; i++) hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

// The feature of a piece (a piece code) of colour on square, seen from view.
inline int featureIndex(int view, int colour, int piece, int square) {
    return (((colour ^ view) * 6 + piece - PAWN) << 6) + (square ^ (view * 56));
}
