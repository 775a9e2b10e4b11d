// The evaluation network's speed on each processor path this machine has,
// on a random network of the build's size over the signature positions:
//   forward pass       evaluations of a kept accumulator
//   update + forward   a child made from its parent by a move, then evaluated
//                      (what the search will pay a node)
//   refresh            an accumulator from the board
// Run by hand: network_bench64 [plain|sse2|avx2] [rounds] (network_bench32
// likewise), every path by default, 400 rounds. Each path's figures agree on
// a checksum of the evaluations, printed with them.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "board/attacks.h"
#include "board/game.h"
#include "board/movegen.h"
#include "board/position.h"
#include "eval/network/accumulator.h"
#include "eval/network/file.h"
#include "eval/network/forward.h"
#include "eval/network/paths.h"
#include "random_network.h"
#include "signature_positions.h"

namespace {

// A position copied out of the game's globals, so that the timed loops run over stored data and
// set-up and move generation stay outside the timings.
struct Sample {
    Board board;
    int side;
    std::vector<Move> moves;
};

// The steady clock never runs backwards, so a change of the system time cannot distort a figure.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void row(const char* path, const char* figure, double count, double seconds, long long checksum) {
    printf("%-6s %-18s %12.0f %9.3f %14.0f   %lld\n", path, figure, count, seconds, count / seconds, checksum);
}

}  // namespace

int main(int argc, char** argv) {
    const char* onlyPath = argc > 1 ? argv[1] : nullptr;
    // atoi gives 0 for text that is no number, which the test below rejects along with zero and
    // negative counts.
    const int rounds = argc > 2 ? atoi(argv[2]) : 400;
    if (argc > 3 || rounds < 1) {
        fprintf(stderr, "usage: %s [plain|sse2|avx2] [rounds]\n", argv[0]);
        return 2;
    }
    initSliderTables();
    initLeaperTables();
    std::unique_ptr<Network> net(new Network());
    randomNetwork(*net, 1, RandomNetworkShape());
    // The network goes through its file form because loadNetwork takes bytes; the evaluations
    // below are given no network and use the loaded one.
    const std::vector<uint8_t> bytes = networkFileBytes(*net);
    std::string reason;
    if (!loadNetwork(bytes.data(), bytes.size(), reason)) {
        fprintf(stderr, "network_bench: %s\n", reason.c_str());
        return 1;
    }
    std::vector<Sample> samples;
    for (int i = 0; i < SIGNATURE_COUNT; i++) {
        readPosition(signatureSetup(i).c_str());
        Sample s;
        // The next readPosition overwrites gameBoard, so each sample needs its own copy of the
        // words.
        for (int w = 0; w < BOARD_WORDS; w++) s.board[w] = gameBoard[w];
        s.side = sideToMove;
        Move list[MAX_MOVES];
        // The final 0 stands for no previous move.
        const int count = generateMoves(gameBoard, gamePieces, list, sideToMove, 0);
        s.moves.assign(list, list + count);
        samples.push_back(s);
    }
    printf("Network benchmark, %d-bit build, %d hidden values a view, %d positions\n\n", sizeof(void*) == 8 ? 64 : 32,
           NETWORK_HIDDEN, SIGNATURE_COUNT);
    printf("%-6s %-18s %12s %9s %14s   %s\n", "path", "figure", "count", "seconds", "per second", "checksum");
    for (const char* name : {"plain", "sse2", "avx2"}) {
        if (onlyPath && strcmp(onlyPath, name) != 0) continue;
        // An empty answer means the path was taken; any other text skips its rows. The choice
        // comes before the accumulators are built, so the roots are made anew under each path.
        if (!chooseNetworkPath(name).empty()) {
            printf("%-6s (not on this processor)\n", name);
            continue;
        }
        std::vector<Accumulator> roots(samples.size());
        for (size_t i = 0; i < samples.size(); i++) refreshAccumulator(roots[i], samples[i].board);

        long long sum = 0;
        double count = 0;
        auto start = std::chrono::steady_clock::now();
        // Twenty passes a round: 400 rounds evaluate each position 8000 times. Adding r to the
        // side alternates the view evaluated, so side 0 gives 0, 1, 0, 1.
        for (int r = 0; r < rounds * 20; r++)
            for (size_t i = 0; i < samples.size(); i++)
                sum += evaluateNetwork(roots[i], samples[i].board, (samples[i].side + r) & 1);
        count = double(rounds) * 20 * samples.size();
        row(name, "forward pass", count, secondsSince(start), sum);

        sum = 0, count = 0;
        // One child serves every move and is overwritten each time; the roots stay as the parents
        // for all rounds.
        Accumulator child;
        start = std::chrono::steady_clock::now();
        for (int r = 0; r < rounds; r++)
            for (size_t i = 0; i < samples.size(); i++) {
                for (Move m : samples[i].moves) {
                    updateAccumulator(roots[i], child, m, samples[i].side);
                    // After the move the other side is to play, hence the flipped side.
                    sum += evaluateNetwork(child, samples[i].board, samples[i].side ^ 1);
                }
                // Counts moves, not positions: one with 20 moves adds 20 a round.
                count += double(samples[i].moves.size());
            }
        row(name, "update + forward", count, secondsSince(start), sum);

        sum = 0;
        start = std::chrono::steady_clock::now();
        for (int r = 0; r < rounds * 20; r++)
            for (size_t i = 0; i < samples.size(); i++) {
                refreshAccumulator(child, samples[i].board);
                // Nothing is evaluated here, so this checksum adds up single accumulator values.
                // The view alternates and the index wraps at NETWORK_HIDDEN, which keeps it in
                // range for any number of rounds.
                sum += child.values[r & 1][r % NETWORK_HIDDEN];
            }
        count = double(rounds) * 20 * samples.size();
        row(name, "refresh", count, secondsSince(start), sum);
    }
    return 0;
}
