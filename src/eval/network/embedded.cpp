#include "eval/network/embedded.h"

#include "eval/network/file.h"
#include "eval/network/paths.h"

// The file's bytes, between two labels, by the assembler's .incbin: no
// generated source and no copy at start-up. CMake rebuilds this file when
// the network file changes (OBJECT_DEPENDS).
#define TARNOK_STRINGIFY_(x) #x
#define TARNOK_STRINGIFY(x) TARNOK_STRINGIFY_(x)
asm(".section .rodata\n"
    ".balign 64\n"
    "tarnokEmbeddedNetwork:\n"
    ".incbin \"" TARNOK_STRINGIFY(TARNOK_NETWORK_FILE) "\"\n"
    "tarnokEmbeddedNetworkEnd:\n"
    ".previous\n");
extern "C" const uint8_t tarnokEmbeddedNetwork[], tarnokEmbeddedNetworkEnd[];

bool loadEmbeddedNetwork(std::string& reason) {
    return loadNetwork(tarnokEmbeddedNetwork, size_t(tarnokEmbeddedNetworkEnd - tarnokEmbeddedNetwork), reason);
}

bool useNetworkFile(const char* path, std::string& reason) {
    startNetwork();
    if (!path[0] || std::string(path) == EMBEDDED_NETWORK_NAME) return loadEmbeddedNetwork(reason);
    return loadNetworkFile(path, reason);
}

std::string startNetwork() {
    if (networkLoaded()) return "";
    std::string reason = chooseStartupNetworkPath();
    std::string refused;
    if (!loadEmbeddedNetwork(refused)) reason += (reason.empty() ? "" : "; ") + refused;
    return reason;
}
