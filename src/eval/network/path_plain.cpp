// The network's inner loops in plain C++: the path every processor runs and
// the one the others are tested against. int16 sums wrap as the SIMD
// registers do; the bounds (format.h) keep every final value in range.
#include "eval/network/network.h"
#include "eval/network/paths.h"

namespace {

constexpr int H = NETWORK_HIDDEN;

void sumRows(int16_t* out, const int16_t* bias, const int16_t* const* rows, int count) {
    for (int i = 0; i < H; i++) out[i] = bias[i];
    for (int r = 0; r < count; r++)
        for (int i = 0; i < H; i++) out[i] = int16_t(out[i] + rows[r][i]);
}

void addRemove(int16_t* out, const int16_t* in, const int16_t* add, const int16_t* remove) {
    for (int i = 0; i < H; i++) out[i] = int16_t(in[i] + add[i] - remove[i]);
}

void addRemoveTwo(int16_t* out, const int16_t* in, const int16_t* add, const int16_t* remove,
                  const int16_t* removeToo) {
    for (int i = 0; i < H; i++) out[i] = int16_t(in[i] + add[i] - remove[i] - removeToo[i]);
}

void addTwoRemoveTwo(int16_t* out, const int16_t* in, const int16_t* add, const int16_t* addToo, const int16_t* remove,
                     const int16_t* removeToo) {
    for (int i = 0; i < H; i++) out[i] = int16_t(in[i] + add[i] + addToo[i] - remove[i] - removeToo[i]);
}

inline int clipped(int x) { return x < 0 ? 0 : x > NETWORK_QA ? NETWORK_QA : x; }

int64_t squaredClippedSum(const int16_t* us, const int16_t* them, const int16_t* weights) {
    int32_t ours = 0, theirs = 0;
    for (int i = 0; i < H; i++) {
        const int c = clipped(us[i]), d = clipped(them[i]);
        ours += c * c * weights[i];
        theirs += d * d * weights[H + i];
    }
    return int64_t(ours) + theirs;
}

int64_t clippedSum(const int16_t* us, const int16_t* them, const int16_t* weights) {
    int32_t sum = 0;
    for (int i = 0; i < H; i++) sum += clipped(us[i]) * weights[i] + clipped(them[i]) * weights[H + i];
    return sum;
}

}  // namespace

const NetworkKernels PlainKernels = {
    "plain", sumRows, addRemove, addRemoveTwo, addTwoRemoveTwo, squaredClippedSum, clippedSum};
