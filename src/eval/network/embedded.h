// The network the programs carry: the build places the repository's network
// file (networks/, the one CMake names in TARNOK_NETWORK_FILE) in the
// program's read-only data, so that the engine needs no file to play.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Makes the carried network the active one; false, with the reason, when it
// is refused (a build whose hidden size differs from the file's).
bool loadEmbeddedNetwork(std::string& reason);

// Once, before the first search of the strong profile: the processor path
// (eval/network/paths.h) and the carried network, unless a network is in use
// already. The reason of a forced path or a network refused, "" when none.
std::string startNetwork();

// What the options call the carried network.
constexpr const char* EMBEDDED_NETWORK_NAME = "<carried>";

// The network of a file (the EvalFile option), or the carried one for ""
// or EMBEDDED_NETWORK_NAME; refused with the reason, the network in use unchanged.
bool useNetworkFile(const char* path, std::string& reason);
