// The network's inner loops for AVX2, sixteen values a register. Only these
// functions are built for AVX2 (their target attribute): the programs stay
// ones for the generic processor and reach them only on a processor that has it.
#include <immintrin.h>

#include "eval/network/network.h"
#include "eval/network/paths.h"

#define PATH_TARGET __attribute__((target("avx2")))

namespace {

constexpr int LANES = 16;
using Vector = __m256i;

PATH_TARGET inline Vector load(const int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const Vector*>(p)); }
PATH_TARGET inline void store(int16_t* p, Vector v) { _mm256_storeu_si256(reinterpret_cast<Vector*>(p), v); }
PATH_TARGET inline Vector add16(Vector a, Vector b) { return _mm256_add_epi16(a, b); }
PATH_TARGET inline Vector sub16(Vector a, Vector b) { return _mm256_sub_epi16(a, b); }
PATH_TARGET inline Vector clip(Vector v) {
    return _mm256_min_epi16(_mm256_max_epi16(v, _mm256_setzero_si256()), _mm256_set1_epi16(int16_t(NETWORK_QA)));
}
PATH_TARGET inline Vector zero32() { return _mm256_setzero_si256(); }
PATH_TARGET inline Vector add32(Vector a, Vector b) { return _mm256_add_epi32(a, b); }
PATH_TARGET inline Vector squaredTerms(Vector c, Vector w) { return _mm256_madd_epi16(_mm256_mullo_epi16(c, w), c); }
PATH_TARGET inline Vector clippedTerms(Vector c, Vector w) { return _mm256_madd_epi16(c, w); }
PATH_TARGET inline int32_t laneSum(Vector v) {
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4e));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xb1));
    return _mm_cvtsi128_si32(s);
}

}  // namespace

#include "eval/network/simd_loops.h"

const NetworkKernels Avx2Kernels = {
    "avx2", sumRows, addRemove, addRemoveTwo, addTwoRemoveTwo, squaredClippedSum, clippedSum};
