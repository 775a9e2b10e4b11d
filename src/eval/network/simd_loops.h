// The network's inner loops for a vector path, written once over the small
// wrappers of the path file that includes this (path_sse2.cpp,
// path_avx2.cpp), each built for its processor alone. That file defines,
// before it includes this, in an unnamed namespace: PATH_TARGET (the target
// attribute), LANES (int16 values a register), Vector, and load, store,
// add16, sub16, clip (to 0..QA), zero32, add32, laneSum (the int32 lanes'
// sum), and the int32 pair sums of the two activations: squaredTerms(c, w)
// for c * c * w (c * w fits in int16: format.h) and clippedTerms(c, w).
// No include guard: each path file has its own copy.

namespace {

constexpr int H = NETWORK_HIDDEN;

PATH_TARGET void sumRows(int16_t* out, const int16_t* bias, const int16_t* const* rows, int count) {
    for (int i = 0; i < H; i += LANES) {
        Vector sum = load(bias + i);
        for (int r = 0; r < count; r++) sum = add16(sum, load(rows[r] + i));
        store(out + i, sum);
    }
}

PATH_TARGET void addRemove(int16_t* out, const int16_t* in, const int16_t* add, const int16_t* remove) {
    for (int i = 0; i < H; i += LANES) store(out + i, sub16(add16(load(in + i), load(add + i)), load(remove + i)));
}

PATH_TARGET void addRemoveTwo(int16_t* out, const int16_t* in, const int16_t* add, const int16_t* remove,
                              const int16_t* removeToo) {
    for (int i = 0; i < H; i += LANES) {
        const Vector added = add16(load(in + i), load(add + i));
        store(out + i, sub16(sub16(added, load(remove + i)), load(removeToo + i)));
    }
}

PATH_TARGET void addTwoRemoveTwo(int16_t* out, const int16_t* in, const int16_t* add, const int16_t* addToo,
                                 const int16_t* remove, const int16_t* removeToo) {
    for (int i = 0; i < H; i += LANES) {
        const Vector added = add16(add16(load(in + i), load(add + i)), load(addToo + i));
        store(out + i, sub16(sub16(added, load(remove + i)), load(removeToo + i)));
    }
}

// One half of the output sum: one view's values against its weights.
template <bool SQUARED>
PATH_TARGET int32_t outputHalf(const int16_t* values, const int16_t* weights) {
    Vector sum = zero32();
    for (int i = 0; i < H; i += LANES) {
        const Vector c = clip(load(values + i)), w = load(weights + i);
        sum = add32(sum, SQUARED ? squaredTerms(c, w) : clippedTerms(c, w));
    }
    return laneSum(sum);
}

PATH_TARGET int64_t squaredClippedSum(const int16_t* us, const int16_t* them, const int16_t* weights) {
    return int64_t(outputHalf<true>(us, weights)) + outputHalf<true>(them, weights + H);
}

PATH_TARGET int64_t clippedSum(const int16_t* us, const int16_t* them, const int16_t* weights) {
    return int64_t(outputHalf<false>(us, weights)) + outputHalf<false>(them, weights + H);
}

}  // namespace
