// The network's inner loops for AVX2, sixteen values a register. Only these
// functions are built for AVX2 (their target attribute): the programs stay
// ones for the generic processor and reach them only on a processor that has it.
#include <immintrin.h>

#include "eval/network/network.h"
#include "eval/network/paths.h"

#define AVX2_PATH __attribute__((target("avx2")))

namespace {

constexpr int H = NETWORK_HIDDEN;
constexpr int LANES = 16;

AVX2_PATH inline __m256i load(const int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
AVX2_PATH inline void store(int16_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

AVX2_PATH void sumRows(int16_t* out, const int16_t* bias, const int16_t* const* rows, int count) {
    for (int i = 0; i < H; i += LANES) {
        __m256i sum = load(bias + i);
        for (int r = 0; r < count; r++) sum = _mm256_add_epi16(sum, load(rows[r] + i));
        store(out + i, sum);
    }
}

AVX2_PATH void addRemove(int16_t* out, const int16_t* in, const int16_t* add, const int16_t* remove) {
    for (int i = 0; i < H; i += LANES)
        store(out + i, _mm256_sub_epi16(_mm256_add_epi16(load(in + i), load(add + i)), load(remove + i)));
}

AVX2_PATH void addRemoveTwo(int16_t* out, const int16_t* in, const int16_t* add, const int16_t* remove,
                            const int16_t* removeToo) {
    for (int i = 0; i < H; i += LANES) {
        const __m256i added = _mm256_add_epi16(load(in + i), load(add + i));
        store(out + i, _mm256_sub_epi16(_mm256_sub_epi16(added, load(remove + i)), load(removeToo + i)));
    }
}

AVX2_PATH void addTwoRemoveTwo(int16_t* out, const int16_t* in, const int16_t* add, const int16_t* addToo,
                               const int16_t* remove, const int16_t* removeToo) {
    for (int i = 0; i < H; i += LANES) {
        const __m256i added = _mm256_add_epi16(_mm256_add_epi16(load(in + i), load(add + i)), load(addToo + i));
        store(out + i, _mm256_sub_epi16(_mm256_sub_epi16(added, load(remove + i)), load(removeToo + i)));
    }
}

AVX2_PATH inline int32_t laneSum(__m256i v) {
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4e));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xb1));
    return _mm_cvtsi128_si32(s);
}

// One half of the squared sum: (c * w) fits in int16, so one multiply-add
// by c gives the int32 pairs.
AVX2_PATH int32_t squaredHalf(const int16_t* values, const int16_t* weights) {
    const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi16(int16_t(NETWORK_QA));
    __m256i sum = zero;
    for (int i = 0; i < H; i += LANES) {
        const __m256i c = _mm256_min_epi16(_mm256_max_epi16(load(values + i), zero), top);
        sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_mullo_epi16(c, load(weights + i)), c));
    }
    return laneSum(sum);
}

AVX2_PATH int32_t clippedHalf(const int16_t* values, const int16_t* weights) {
    const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi16(int16_t(NETWORK_QA));
    __m256i sum = zero;
    for (int i = 0; i < H; i += LANES) {
        const __m256i c = _mm256_min_epi16(_mm256_max_epi16(load(values + i), zero), top);
        sum = _mm256_add_epi32(sum, _mm256_madd_epi16(c, load(weights + i)));
    }
    return laneSum(sum);
}

AVX2_PATH int64_t squaredClippedSum(const int16_t* us, const int16_t* them, const int16_t* weights) {
    return int64_t(squaredHalf(us, weights)) + squaredHalf(them, weights + H);
}

AVX2_PATH int64_t clippedSum(const int16_t* us, const int16_t* them, const int16_t* weights) {
    return int64_t(clippedHalf(us, weights)) + clippedHalf(them, weights + H);
}

}  // namespace

const NetworkKernels Avx2Kernels = {
    "avx2", sumRows, addRemove, addRemoveTwo, addTwoRemoveTwo, squaredClippedSum, clippedSum};
