// The engine's evaluation network from outside the engine: the trainer's
// check that its export and the engine agree, and random networks to try.
//
//   network_eval FILE              reads FEN lines on standard input and prints,
//                                  a line each, the network's integer evaluation
//                                  of the position (centipawns, the side to
//                                  move's view); blank lines are passed over
//   network_eval --random SEED OUT writes a random network within the file's
//                                  bounds to OUT (the same for the same SEED)
//
// TARNOK_NETWORK_PATH=plain|sse2|avx2 forces a processor path. A file the
// engine refuses is refused here with the engine's reason (exit 1).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "board/attacks.h"
#include "board/game.h"
#include "board/position.h"
#include "eval/network/accumulator.h"
#include "eval/network/file.h"
#include "eval/network/forward.h"
#include "eval/network/paths.h"
#include "random_network.h"

namespace {

int writeRandomNetwork(const char* seedText, const char* path) {
    char* end = nullptr;
    const unsigned long long seed = strtoull(seedText, &end, 10);
    if (!*seedText || *end) {
        fprintf(stderr, "network_eval: the seed is a number: %s\n", seedText);
        return 2;
    }
    std::unique_ptr<Network> net(new Network());
    randomNetwork(*net, seed, RandomNetworkShape());
    const std::vector<uint8_t> bytes = networkFileBytes(*net);
    FILE* out = fopen(path, "wb");
    if (!out || fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || fclose(out) != 0) {
        fprintf(stderr, "network_eval: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

int evaluateLines(const char* path) {
    initSliderTables();
    initLeaperTables();
    const std::string pathNote = chooseStartupNetworkPath();
    if (!pathNote.empty()) fprintf(stderr, "network_eval: %s\n", pathNote.c_str());
    std::string reason;
    if (!loadNetworkFile(path, reason)) {
        fprintf(stderr, "network_eval: %s\n", reason.c_str());
        return 1;
    }
    Accumulator accumulator;
    for (std::string line; std::getline(std::cin, line);) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        readPosition(("setboard " + line).c_str());
        refreshAccumulator(accumulator, gameBoard);
        printf("%d\n", evaluateNetwork(accumulator, gameBoard, sideToMove));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "--random") == 0) return writeRandomNetwork(argv[2], argv[3]);
    if (argc == 2 && argv[1][0] != '-') return evaluateLines(argv[1]);
    fprintf(stderr, "usage: %s FILE < FEN lines\n       %s --random SEED OUT\n", argv[0], argv[0]);
    return 2;
}
