// Reading and writing network files (eval/network/format.h). Cold code:
// loading may allocate; the search never calls it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "eval/network/network.h"

// Reads a network file's bytes into net. On a file that is short, corrupt
// or made for another network (magic, version, inputs, hidden size, buckets,
// activation, scales, payload size, checksum, a weight out of bounds) it
// returns false with reason set to a short text for the front end, and net
// may be half written.
bool readNetwork(const uint8_t* bytes, size_t size, Network& net, std::string& reason);

// Makes the network of the bytes (an embedded network, a file read) the
// active one. Refused as readNetwork refuses, the active network unchanged.
bool loadNetwork(const uint8_t* bytes, size_t size, std::string& reason);

// loadNetwork of a file's bytes; a file that cannot be read is refused too.
// The reason names the file.
bool loadNetworkFile(const char* path, std::string& reason);

// The file of net, header and checksum included (the tools' and tests' way
// to make one; the engine only reads).
std::vector<uint8_t> networkFileBytes(const Network& net);
