// The network's inner loops for SSE2, eight values a register. Only these
// functions are built for SSE2 (their target attribute): the 32-bit program
// stays one for every i686 and reaches them only on a processor that has it.
#include <emmintrin.h>

#include "eval/network/network.h"
#include "eval/network/paths.h"

#define PATH_TARGET __attribute__((target("sse2")))

namespace {

constexpr int LANES = 8;
using Vector = __m128i;

PATH_TARGET inline Vector load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const Vector*>(p)); }
PATH_TARGET inline void store(int16_t* p, Vector v) { _mm_storeu_si128(reinterpret_cast<Vector*>(p), v); }
PATH_TARGET inline Vector add16(Vector a, Vector b) { return _mm_add_epi16(a, b); }
PATH_TARGET inline Vector sub16(Vector a, Vector b) { return _mm_sub_epi16(a, b); }
PATH_TARGET inline Vector clip(Vector v) {
    return _mm_min_epi16(_mm_max_epi16(v, _mm_setzero_si128()), _mm_set1_epi16(int16_t(NETWORK_QA)));
}
PATH_TARGET inline Vector zero32() { return _mm_setzero_si128(); }
PATH_TARGET inline Vector add32(Vector a, Vector b) { return _mm_add_epi32(a, b); }
PATH_TARGET inline Vector squaredTerms(Vector c, Vector w) { return _mm_madd_epi16(_mm_mullo_epi16(c, w), c); }
PATH_TARGET inline Vector clippedTerms(Vector c, Vector w) { return _mm_madd_epi16(c, w); }
PATH_TARGET inline int32_t laneSum(Vector v) {
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0x4e));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0xb1));
    return _mm_cvtsi128_si32(v);
}

}  // namespace

#include "eval/network/simd_loops.h"

const NetworkKernels Sse2Kernels = {
    "sse2", sumRows, addRemove, addRemoveTwo, addTwoRemoveTwo, squaredClippedSum, clippedSum};
