// The network's inner loops for SSE2, eight values a register. Only these
// functions are built for SSE2 (their target attribute): the 32-bit program
// stays one for every i686 and reaches them only on a processor that has it.
#include <emmintrin.h>

#include "eval/network/network.h"
#include "eval/network/paths.h"

#define SSE2_PATH __attribute__((target("sse2")))

namespace {

constexpr int H = NETWORK_HIDDEN;
constexpr int LANES = 8;

SSE2_PATH inline __m128i load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
SSE2_PATH inline void store(int16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

SSE2_PATH void sumRows(int16_t* out, const int16_t* bias, const int16_t* const* rows, int count) {
    for (int i = 0; i < H; i += LANES) {
        __m128i sum = load(bias + i);
        for (int r = 0; r < count; r++) sum = _mm_add_epi16(sum, load(rows[r] + i));
        store(out + i, sum);
    }
}

SSE2_PATH void addRemove(int16_t* out, const int16_t* in, const int16_t* add, const int16_t* remove) {
    for (int i = 0; i < H; i += LANES)
        store(out + i, _mm_sub_epi16(_mm_add_epi16(load(in + i), load(add + i)), load(remove + i)));
}

SSE2_PATH void addRemoveTwo(int16_t* out, const int16_t* in, const int16_t* add, const int16_t* remove,
                            const int16_t* removeToo) {
    for (int i = 0; i < H; i += LANES) {
        const __m128i added = _mm_add_epi16(load(in + i), load(add + i));
        store(out + i, _mm_sub_epi16(_mm_sub_epi16(added, load(remove + i)), load(removeToo + i)));
    }
}

SSE2_PATH void addTwoRemoveTwo(int16_t* out, const int16_t* in, const int16_t* add, const int16_t* addToo,
                               const int16_t* remove, const int16_t* removeToo) {
    for (int i = 0; i < H; i += LANES) {
        const __m128i added = _mm_add_epi16(_mm_add_epi16(load(in + i), load(add + i)), load(addToo + i));
        store(out + i, _mm_sub_epi16(_mm_sub_epi16(added, load(remove + i)), load(removeToo + i)));
    }
}

SSE2_PATH inline int32_t laneSum(__m128i v) {
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0x4e));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0xb1));
    return _mm_cvtsi128_si32(v);
}

// One half of the squared sum: (c * w) fits in int16, so one multiply-add
// by c gives the int32 pairs.
SSE2_PATH int32_t squaredHalf(const int16_t* values, const int16_t* weights) {
    const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi16(int16_t(NETWORK_QA));
    __m128i sum = zero;
    for (int i = 0; i < H; i += LANES) {
        const __m128i c = _mm_min_epi16(_mm_max_epi16(load(values + i), zero), top);
        sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_mullo_epi16(c, load(weights + i)), c));
    }
    return laneSum(sum);
}

SSE2_PATH int32_t clippedHalf(const int16_t* values, const int16_t* weights) {
    const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi16(int16_t(NETWORK_QA));
    __m128i sum = zero;
    for (int i = 0; i < H; i += LANES) {
        const __m128i c = _mm_min_epi16(_mm_max_epi16(load(values + i), zero), top);
        sum = _mm_add_epi32(sum, _mm_madd_epi16(c, load(weights + i)));
    }
    return laneSum(sum);
}

SSE2_PATH int64_t squaredClippedSum(const int16_t* us, const int16_t* them, const int16_t* weights) {
    return int64_t(squaredHalf(us, weights)) + squaredHalf(them, weights + H);
}

SSE2_PATH int64_t clippedSum(const int16_t* us, const int16_t* them, const int16_t* weights) {
    return int64_t(clippedHalf(us, weights)) + clippedHalf(them, weights + H);
}

}  // namespace

const NetworkKernels Sse2Kernels = {
    "sse2", sumRows, addRemove, addRemoveTwo, addTwoRemoveTwo, squaredClippedSum, clippedSum};
