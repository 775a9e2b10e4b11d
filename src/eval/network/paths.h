// The network's inner loops, one set a processor path: plain C++, SSE2 and
// AVX2 (a file each), all giving the same integers. The programs are built
// for the generic processor; the path is chosen once at start-up by what the
// processor has, and the accumulator and the forward pass call it through
// networkKernels.
#pragma once

#include <cstdint>
#include <string>

// Every function works on NETWORK_HIDDEN values (eval/network/network.h).
struct NetworkKernels {
    const char* name;
    // out = bias + the sum of count rows.
    void (*sumRows)(int16_t* out, const int16_t* bias, const int16_t* const* rows, int count);
    // out = in + add - remove: a quiet move, seen from one view.
    void (*addRemove)(int16_t* out, const int16_t* in, const int16_t* add, const int16_t* remove);
    // out = in + add - remove - removeToo: a capture.
    void (*addRemoveTwo)(int16_t* out, const int16_t* in, const int16_t* add, const int16_t* remove,
                         const int16_t* removeToo);
    // out = in + add + addToo - remove - removeToo: castling.
    void (*addTwoRemoveTwo)(int16_t* out, const int16_t* in, const int16_t* add, const int16_t* addToo,
                            const int16_t* remove, const int16_t* removeToo);
    // The output sum of both halves against weights[0..2H): c(us[i])^2 * weights[i]
    // plus c(them[i])^2 * weights[H + i], c(x) = min(max(x, 0), NETWORK_QA); the
    // squared clipped ReLU's. Each half fits in int32 (eval/network/format.h).
    int64_t (*squaredClippedSum)(const int16_t* us, const int16_t* them, const int16_t* weights);
    // The same with c(x) for c(x)^2: the clipped ReLU's.
    int64_t (*clippedSum)(const int16_t* us, const int16_t* them, const int16_t* weights);
};

extern const NetworkKernels PlainKernels;
extern const NetworkKernels Sse2Kernels;
extern const NetworkKernels Avx2Kernels;

// The path in use; the plain one until a path is chosen.
extern const NetworkKernels* networkKernels;

// Whether this processor runs the path of that name ("plain", "sse2", "avx2").
bool networkPathAvailable(const char* name);

// Uses the named path. Refuses, with the reason, a name it does not know or
// a path this processor lacks; the path in use then stays. "" when done.
std::string chooseNetworkPath(const char* name);

// The start-up choice: the widest path the processor has, or the one the
// environment's TARNOK_NETWORK_PATH names (plain, sse2 or avx2). A forced
// path that is refused leaves the widest one in use; the reason is returned
// for the front end to print, "" when there is none.
std::string chooseStartupNetworkPath();
