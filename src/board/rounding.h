// The one difference between the two builds: where a floating-point value
// becomes an integer, tarnok64 rounds to the nearest (exact halves to the even
// neighbour) and tarnok32 truncates toward zero. The build sets
// TARNOK_ROUND_TO_NEAREST; both forms stay callable so the tests can check each.
#pragma once

#include <cmath>

#ifndef TARNOK_ROUND_TO_NEAREST
#error "the build must define TARNOK_ROUND_TO_NEAREST (1 for tarnok64, 0 for tarnok32)"
#endif

constexpr bool ROUND_TO_NEAREST = TARNOK_ROUND_TO_NEAREST != 0;

// Nearest integer, ties to even (the default rounding mode).
inline int roundToNearest(double x) { return int(std::nearbyint(x)); }
inline int truncateTowardZero(double x) { return int(x); }

// The build's conversion.
inline int toInteger(double x) { return ROUND_TO_NEAREST ? roundToNearest(x) : truncateTowardZero(x); }

// Base-2 exponent of a slot count: the nearest one on a logarithmic scale in
// single precision, or the largest one not above it in double precision.
inline int nearestExponent(int slots) { return int(std::nearbyint(std::log2(float(slots)))); }
inline int floorExponent(int slots) { return int(std::log2(double(slots))); }
inline int slotExponent(int slots) { return ROUND_TO_NEAREST ? nearestExponent(slots) : floorExponent(slots); }
