/*
 * Points networkKernels at one of the sets in Paths, by exact name or by the first one the
 * processor runs. The pointer moves only after processorRuns agrees, since a path the processor
 * lacks would stop on an illegal instruction.
 */
#include "eval/network/paths.h"

#include <cstdlib>
#include <cstring>

const NetworkKernels* networkKernels = &PlainKernels;

namespace {

// Widest first.
const NetworkKernels* const Paths[] = {&Avx2Kernels, &Sse2Kernels, &PlainKernels};

bool processorRuns(const NetworkKernels* path) {
    __builtin_cpu_init();
    if (path == &Avx2Kernels) return __builtin_cpu_supports("avx2");
    if (path == &Sse2Kernels) return __builtin_cpu_supports("sse2");
    return true;
}

const NetworkKernels* pathNamed(const char* name) {
    for (const NetworkKernels* path : Paths)
        if (strcmp(path->name, name) == 0) return path;
    return nullptr;
}

}  // namespace

bool networkPathAvailable(const char* name) {
    const NetworkKernels* path = pathNamed(name);
    return path && processorRuns(path);
}

std::string chooseNetworkPath(const char* name) {
    const NetworkKernels* path = pathNamed(name);
    if (!path) return std::string("unknown network path ") + name + " (plain, sse2 or avx2)";
    if (!processorRuns(path))
        return std::string("this processor has no ") + name + "; network path " + networkKernels->name + " kept";
    networkKernels = path;
    return "";
}

std::string chooseStartupNetworkPath() {
    // A match is certain: the plain path comes last and processorRuns accepts it everywhere.
    for (const NetworkKernels* path : Paths)
        if (processorRuns(path)) {
            networkKernels = path;
            break;
        }
    // Read after the widest path is set, so a refused name leaves that path in use and the message
    // names it. An empty variable counts as unset.
    const char* forced = getenv("TARNOK_NETWORK_PATH");
    return forced && *forced ? chooseNetworkPath(forced) : "";
}
