/*
 * Turns the bytes of a network file into the active network, and a network back into such bytes.
 * Loading runs from loadNetworkFile, which gathers the bytes, through loadNetwork, which parses
 * them into a scratch copy, to readNetwork, which checks the header, the sizes and the checksum
 * before it decodes any weight. The scratch copy replaces the shared activeNetwork only when all
 * of that succeeds. networkFileBytes lays out header and payload in the order readNetwork expects,
 * so the two must change together.
 */
#include "eval/network/file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Built by shifts, so neither the host's byte order nor the alignment of p matters. Each byte is
// widened to uint32_t first, since a top byte of 128 or more shifted by 24 would not fit an int.
uint32_t readWord(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// Passing through uint16_t restores the sign: bytes FF FF give 65535, which becomes -1.
int16_t readHalf(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

void writeWord(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(v >> (8 * i)));
}
// Low byte first, as readHalf takes it back: -2 is 0xFFFE and goes out as FE FF.
void writeHalf(std::vector<uint8_t>& out, int16_t v) {
    out.push_back(uint8_t(uint16_t(v)));
    out.push_back(uint8_t(uint16_t(v) >> 8));
}

std::string number(unsigned long long n) { return std::to_string(n); }

// Reads count int16 values into out, each within limit; false at the first outside.
bool readHalves(const uint8_t*& p, int16_t* out, size_t count, int limit) {
    // p is the caller's own pointer, so after a full run it stands at the next section of the
    // payload. The caller must know that 2 * count bytes are there; nothing here checks the
    // length.
    for (size_t i = 0; i < count; i++, p += 2) {
        out[i] = readHalf(p);
        if (out[i] > limit || out[i] < -limit) return false;
    }
    return true;
}

std::string outOfBounds(const char* what, int limit) {
    return std::string("a ") + what + " outside +-" + number(unsigned(limit));
}

}  // namespace

bool readNetwork(const uint8_t* bytes, size_t size, Network& net, std::string& reason) {
    // Must come first: the magic and header reads below need all 48 bytes, and the later size -
    // NETWORK_HEADER_BYTES would wrap around for a smaller size.
    if (size < size_t(NETWORK_HEADER_BYTES)) {
        reason =
            number(size) + " bytes, shorter than a network file's " + number(NETWORK_HEADER_BYTES) + "-byte header";
        return false;
    }
    if (memcmp(bytes, NETWORK_MAGIC, sizeof NETWORK_MAGIC) != 0) {
        reason = "not a network file (no TARNOKNN at its start)";
        return false;
    }
    const uint32_t version = readWord(bytes + HEADER_VERSION), inputs = readWord(bytes + HEADER_INPUTS);
    const uint32_t hidden = readWord(bytes + HEADER_HIDDEN), buckets = readWord(bytes + HEADER_BUCKETS);
    const uint32_t activation = readWord(bytes + HEADER_ACTIVATION), qa = readWord(bytes + HEADER_QA);
    const uint32_t qb = readWord(bytes + HEADER_QB), scale = readWord(bytes + HEADER_SCALE);
    const uint32_t payload = readWord(bytes + HEADER_PAYLOAD), checksum = readWord(bytes + HEADER_CHECKSUM);
    if (version != NETWORK_VERSION) {
        reason = "network format version " + number(version) + ", this engine reads version " + number(NETWORK_VERSION);
        return false;
    }
    if (inputs != uint32_t(NETWORK_INPUTS)) {
        reason = number(inputs) + " inputs, this engine has " + number(NETWORK_INPUTS);
        return false;
    }
    if (hidden != uint32_t(NETWORK_HIDDEN)) {
        reason = number(hidden) + " hidden values a view, this engine is built for " + number(NETWORK_HIDDEN);
        return false;
    }
    // The upper bound protects the fixed output arrays of net, which the loops below fill bucket
    // by bucket.
    if (buckets < 1 || buckets > uint32_t(MAX_OUTPUT_BUCKETS)) {
        reason = number(buckets) + " output buckets, this engine takes 1 to " + number(MAX_OUTPUT_BUCKETS);
        return false;
    }
    if (activation != ACTIVATION_CLIPPED_RELU && activation != ACTIVATION_SQUARED_CLIPPED_RELU) {
        reason = "activation " + number(activation) + " unknown (1 clipped ReLU, 2 squared clipped ReLU)";
        return false;
    }
    if (qa != uint32_t(NETWORK_QA) || qb != uint32_t(NETWORK_QB) || scale < 1 || scale > uint32_t(SCALE_LIMIT)) {
        reason = "scales QA " + number(qa) + ", QB " + number(qb) + ", SCALE " + number(scale) +
                 "; this engine takes QA " + number(NETWORK_QA) + ", QB " + number(NETWORK_QB) + " and SCALE 1 to " +
                 number(SCALE_LIMIT);
        return false;
    }
    // Computed from the engine's hidden size and a bucket count already held in range, never from
    // the header's own payload figure, which only has to agree with it.
    const size_t expected = networkPayloadBytes(NETWORK_HIDDEN, int(buckets));
    if (payload != expected) {
        reason = "payload of " + number(payload) + " bytes in the header, " + number(expected) + " for its sizes";
        return false;
    }
    // From here on exactly expected bytes follow the header, which is what lets the checksum and
    // the weight reads run without length checks of their own.
    if (size - NETWORK_HEADER_BYTES != expected) {
        reason = number(size - NETWORK_HEADER_BYTES) + " bytes after the header, " + number(expected) + " expected" +
                 (size - NETWORK_HEADER_BYTES < expected ? " (cut short)" : "");
        return false;
    }
    const uint8_t* p = bytes + NETWORK_HEADER_BYTES;
    const uint32_t actual = payloadChecksum(p, expected);
    if (actual != checksum) {
        char text[96];
        snprintf(text, sizeof text, "checksum %08x in the header, the payload's is %08x (corrupt)", unsigned(checksum),
                 unsigned(actual));
        reason = text;
        return false;
    }
    // The sections are read in file order through the one pointer p, row after row as a single
    // run; swapping two reads would give each the other's bytes.
    if (!readHalves(p, &net.featureWeights[0][0], size_t(NETWORK_INPUTS) * NETWORK_HIDDEN, FEATURE_WEIGHT_LIMIT)) {
        reason = outOfBounds("feature weight", FEATURE_WEIGHT_LIMIT);
        return false;
    }
    if (!readHalves(p, net.featureBias, NETWORK_HIDDEN, FEATURE_WEIGHT_LIMIT)) {
        reason = outOfBounds("feature bias", FEATURE_WEIGHT_LIMIT);
        return false;
    }
    // A file may hold fewer buckets than the arrays have room for; zeroing keeps the unused ones
    // from holding leftovers of whatever net contained before.
    memset(net.outputWeights, 0, sizeof net.outputWeights);
    memset(net.outputBias, 0, sizeof net.outputBias);
    if (!readHalves(p, &net.outputWeights[0][0], size_t(buckets) * 2 * NETWORK_HIDDEN, OUTPUT_WEIGHT_LIMIT)) {
        reason = outOfBounds("output weight", OUTPUT_WEIGHT_LIMIT);
        return false;
    }
    // The biases are 32-bit, so readHalves cannot serve here; p already stands behind the last
    // output weight.
    for (uint32_t b = 0; b < buckets; b++, p += 4) {
        net.outputBias[b] = int32_t(readWord(p));
        if (net.outputBias[b] > OUTPUT_BIAS_LIMIT || net.outputBias[b] < -OUTPUT_BIAS_LIMIT) {
            reason = outOfBounds("output bias", OUTPUT_BIAS_LIMIT);
            return false;
        }
    }
    net.buckets = int(buckets);
    net.activation = int(activation);
    net.scale = int(scale);
    return true;
}

bool loadNetwork(const uint8_t* bytes, size_t size, std::string& reason) {
    // Read into a copy first: a refused file leaves the active network as it was.
    std::unique_ptr<Network> scratch(new Network());
    if (!readNetwork(bytes, size, *scratch, reason)) return false;
    // Replaces the weights in place, so accumulators summed from the earlier network no longer
    // match and need a refreshAccumulator.
    activeNetwork = *scratch;
    return true;
}

bool loadNetworkFile(const char* path, std::string& reason) {
    FILE* in = fopen(path, "rb");
    if (!in) {
        reason = std::string("cannot open ") + path + ": " + strerror(errno);
        return false;
    }
    // No more than the largest file this engine reads, and a byte to tell
    // that a file is longer: a path such as /dev/zero never ends.
    const size_t most = NETWORK_HEADER_BYTES + networkPayloadBytes(NETWORK_HIDDEN, MAX_OUTPUT_BUCKETS);
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    size_t got;
    // The size is tested before each read, so the buffer ends at most one block beyond the limit,
    // even for endless input.
    while (bytes.size() <= most && (got = fread(block, 1, sizeof block, in)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    // Asked before fclose, after which the stream may no longer be used. fread returns 0 for an
    // error as for the end of the file, so only this tells them apart.
    const bool failed = ferror(in) != 0;
    fclose(in);
    if (failed) {
        reason = std::string("cannot read ") + path;
        return false;
    }
    if (bytes.size() > most) {
        reason = std::string(path) + ": longer than any network file of this engine";
        return false;
    }
    if (!loadNetwork(bytes.data(), bytes.size(), reason)) {
        reason = std::string(path) + ": " + reason;
        return false;
    }
    return true;
}

std::vector<uint8_t> networkFileBytes(const Network& net) {
    // The payload is built first because the header, which precedes it in the file, carries its
    // size and checksum.
    std::vector<uint8_t> payload;
    payload.reserve(networkPayloadBytes(NETWORK_HIDDEN, net.buckets));
    for (int f = 0; f < NETWORK_INPUTS; f++)
        for (int i = 0; i < NETWORK_HIDDEN; i++) writeHalf(payload, net.featureWeights[f][i]);
    for (int i = 0; i < NETWORK_HIDDEN; i++) writeHalf(payload, net.featureBias[i]);
    for (int b = 0; b < net.buckets; b++)
        for (int i = 0; i < 2 * NETWORK_HIDDEN; i++) writeHalf(payload, net.outputWeights[b][i]);
    for (int b = 0; b < net.buckets; b++) writeWord(payload, uint32_t(net.outputBias[b]));
    std::vector<uint8_t> file(NETWORK_MAGIC, NETWORK_MAGIC + sizeof NETWORK_MAGIC);
    // The words must stand in the order of the HEADER_ offsets: ten words of 4 bytes after the 8
    // of the magic make the 48-byte header.
    for (uint32_t word : {NETWORK_VERSION, uint32_t(NETWORK_INPUTS), uint32_t(NETWORK_HIDDEN), uint32_t(net.buckets),
                          uint32_t(net.activation), uint32_t(NETWORK_QA), uint32_t(NETWORK_QB), uint32_t(net.scale),
                          uint32_t(payload.size()), payloadChecksum(payload.data(), payload.size())})
        writeWord(file, word);
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}
