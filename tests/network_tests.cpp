// The evaluation network's engine side: the accumulator kept move by move,
// the forward pass, the processor paths and the file's checks, on random
// networks within the file's bounds. Built against both engine builds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "eval/network/accumulator.h"
#include "eval/network/file.h"
#include "eval/network/forward.h"
#include "eval/network/paths.h"
#include "mirror_fen.h"
#include "random_network.h"
#include "test_support.h"

namespace {

// Networks of every kind the tests use: within the bounds, near zero (most
// values between the clipping bounds), at the bounds (most clipped at 0 or
// QA, sums near their limits), of the other activation, of several buckets,
// and pinned at the extremes (every value clipped at QA against the largest
// output weights of either sign).
struct NetworkCase {
    const char* name;
    uint64_t seed;
    RandomNetworkShape shape;
    int pinnedOutput;  // non-zero: every feature weight and bias FEATURE_WEIGHT_LIMIT, every output weight this
};

RandomNetworkShape shaped(int featureLimit, int outputLimit, int biasLimit, int buckets, int activation) {
    RandomNetworkShape shape;
    shape.featureLimit = featureLimit;
    shape.outputLimit = outputLimit;
    shape.biasLimit = biasLimit;
    shape.buckets = buckets;
    shape.activation = activation;
    return shape;
}

const NetworkCase NetworkCases[] = {
    {"gentle", 11, shaped(40, 8, 2000, 1, ACTIVATION_SQUARED_CLIPPED_RELU), 0},
    {"bounds", 12,
     shaped(FEATURE_WEIGHT_LIMIT, OUTPUT_WEIGHT_LIMIT, OUTPUT_BIAS_LIMIT, 1, ACTIVATION_SQUARED_CLIPPED_RELU), 0},
    {"clipped", 13, shaped(120, OUTPUT_WEIGHT_LIMIT, 5000, 1, ACTIVATION_CLIPPED_RELU), 0},
    {"buckets", 14, shaped(60, 32, 3000, MAX_OUTPUT_BUCKETS, ACTIVATION_SQUARED_CLIPPED_RELU), 0},
    {"pinned high", 15, shaped(1, 1, 0, 1, ACTIVATION_SQUARED_CLIPPED_RELU), OUTPUT_WEIGHT_LIMIT},
    {"pinned low", 16, shaped(1, 1, 0, 1, ACTIVATION_SQUARED_CLIPPED_RELU), -OUTPUT_WEIGHT_LIMIT},
};

std::unique_ptr<Network> makeNetwork(const NetworkCase& c) {
    std::unique_ptr<Network> net(new Network());
    randomNetwork(*net, c.seed, c.shape);
    if (c.pinnedOutput) {
        for (auto& row : net->featureWeights)
            for (int16_t& w : row) w = FEATURE_WEIGHT_LIMIT;
        for (int16_t& b : net->featureBias) b = FEATURE_WEIGHT_LIMIT;
        for (int16_t& w : net->outputWeights[0]) w = int16_t(c.pinnedOutput);
    }
    return net;
}

// Loads the network through its file, as the engine will.
void useNetwork(const Network& net) {
    const std::vector<uint8_t> bytes = networkFileBytes(net);
    std::string reason;
    ASSERT_TRUE(loadNetwork(bytes.data(), bytes.size(), reason)) << reason;
}

void useNetwork(const NetworkCase& c) { useNetwork(*makeNetwork(c)); }

int refreshedEvaluation(const uint64_t* board, int side) {
    Accumulator accumulator;
    refreshAccumulator(accumulator, board);
    return evaluateNetwork(accumulator, board, side);
}

bool sameAccumulator(const Accumulator& a, const Accumulator& b) { return memcmp(&a, &b, sizeof a) == 0; }

const char* const Positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "2r3k1/pp3pp1/4p2p/3pP3/3P2Q1/P4N2/1q3PPP/R5K1 b - - 0 1",
    "8/5pk1/6p1/3P4/2P5/1K6/8/8 w - - 0 1",
    "8/8/3k4/8/3K4/4B3/4N3/8 w - - 0 1",
    "r2q1rk1/pP3ppp/8/3pP3/8/8/P4PPP/R2Q1RK1 w - - 0 1",
    "3r2k1/p4ppp/1p6/2pN4/2P5/1P4P1/P4P1P/3R2K1 b - - 0 1",
    "4k3/8/8/8/8/8/8/4K3 w - - 0 1",
};

// Random games: legal moves of the engine's generator, with the promotions
// made to every piece, preferring the moves whose changes differ (castling,
// en passant, promotions, captures) so that a few games hold them all.
struct GameMoves {
    bool castled[2][2] = {};  // [colour][queen side]
    bool enPassant = false;
    bool promotedTo[KING] = {};  // by piece code
    bool promotedTaking = false;
    bool captured[KING] = {}, capturedBy[KING + 1] = {};
};

const char* const GameStarts[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "4k3/1P4pp/8/2pP4/8/8/1p4PP/4K3 w - - 0 1",
    "r1n1k3/1P5p/8/8/8/8/1p5P/R1N1K3 w - - 0 1",
};

bool isCastling(Move m) {
    return movePiece(m) == KING && (moveTo(m) - moveFrom(m) == 2 || moveFrom(m) - moveTo(m) == 2);
}

// Plays a random game from the game position, move by move on it, calling
// played(move, mover) after each move is made; adds what it held to held.
template <typename Played>
void playRandomGame(uint64_t seed, int plies, GameMoves& held, Played played) {
    uint64_t state = seed;
    Move previous = 0;
    for (int ply = 0; ply < plies; ply++) {
        Move list[MAX_MOVES];
        const int count = generateMoves(gameBoard, gamePieces, list, sideToMove, previous);
        if (count == 0) return;
        // Castling at once half the time; else mostly a move of a rarer kind
        // (en passant, a promotion, a pawn's double step that may allow en
        // passant, a third of the captures).
        std::vector<Move> castling, special;
        for (int i = 0; i < count; i++) {
            const Move c = list[i];
            if (isCastling(c)) castling.push_back(c);
            if (moveCaptureSquare(c) != moveTo(c) || movePiece(c) != moveNewPiece(c) ||
                (movePiece(c) == PAWN && (moveTo(c) - moveFrom(c) == 16 || moveFrom(c) - moveTo(c) == 16)) ||
                (moveCaptured(c) != EMPTY && nextRandom(state) % 3 == 0))
                special.push_back(c);
        }
        Move m = list[nextRandom(state) % count];
        if (!castling.empty() && nextRandom(state) % 2 == 0)
            m = castling[nextRandom(state) % castling.size()];
        else if (!special.empty() && nextRandom(state) % 4 != 0)
            m = special[nextRandom(state) % special.size()];
        if (movePiece(m) != moveNewPiece(m)) {
            const int promotion = KNIGHT + int(nextRandom(state) % 4);
            m = promotingTo(m, promotion);
            held.promotedTo[promotion] = true;
            held.promotedTaking |= moveCaptured(m) != EMPTY;
        }
        if (isCastling(m)) held.castled[sideToMove][moveTo(m) < moveFrom(m)] = true;
        if (moveCaptureSquare(m) != moveTo(m)) held.enPassant = true;
        if (moveCaptured(m) != EMPTY) held.captured[moveCaptured(m)] = held.capturedBy[movePiece(m)] = true;
        const int mover = sideToMove;
        makeMove(gameBoard, gamePieces, m, mover, 1, previous);
        sideToMove ^= 1;
        previous = m;
        played(m, mover);
    }
}

// The games the game tests play: each start with two seeds. started() is
// called on each game's first position, played(move, mover) after each move.
template <typename Started, typename Played>
GameMoves playGames(Started started, Played played) {
    GameMoves held;
    for (const char* start : GameStarts)
        for (uint64_t seed = 1; seed <= 2; seed++) {
            setUpFen(start);
            started();
            playRandomGame(seed * 7919 + uint64_t(start[0]), 160, held, played);
        }
    return held;
}

typedef std::vector<uint8_t> Bytes;

void setWord(Bytes& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) bytes[at + i] = uint8_t(v >> (8 * i));
}
void setHalf(Bytes& bytes, size_t at, int v) {
    bytes[at] = uint8_t(v);
    bytes[at + 1] = uint8_t(v >> 8);
}
// The checksum of a changed payload made right again: only the bounds can catch the change.
void reseal(Bytes& bytes) {
    setWord(bytes, HEADER_CHECKSUM,
            payloadChecksum(bytes.data() + NETWORK_HEADER_BYTES, bytes.size() - NETWORK_HEADER_BYTES));
}
// Where the output weights begin in a file of one bucket.
constexpr size_t OUTPUT_WEIGHTS_AT = NETWORK_HEADER_BYTES + size_t(NETWORK_INPUTS + 1) * NETWORK_HIDDEN * 2;

class NetworkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        initEngineTables();
        saved = networkKernels;
    }
    void TearDown() override { networkKernels = saved; }
    const NetworkKernels* saved = nullptr;
};

// Move by move, the accumulator equals the refreshed one after every move of
// the games, and a null move (the same accumulator, the other side to move)
// evaluates as the refreshed board with the other side to move does.
TEST_F(NetworkTest, KeptAccumulatorEqualsRefreshOverGames) {
    for (const NetworkCase& c : {NetworkCases[0], NetworkCases[1]}) {
        useNetwork(c);
        Accumulator kept;
        int mismatches = 0;
        const GameMoves held =
            playGames([&] { refreshAccumulator(kept, gameBoard); },
                      [&](Move m, int mover) {
                          // The move word is all the update reads, not the board.
                          Accumulator child, fresh;
                          updateAccumulator(kept, child, m, mover);
                          refreshAccumulator(fresh, gameBoard);
                          if (!sameAccumulator(child, fresh) && mismatches++ < 5)
                              ADD_FAILURE() << c.name << ": after " << textOf(m);
                          for (int side = WHITE; side <= BLACK; side++)
                              EXPECT_EQ(evaluateNetwork(child, gameBoard, side), refreshedEvaluation(gameBoard, side));
                          kept = child;
                      });
        EXPECT_EQ(mismatches, 0) << c.name;
        // The games held every kind of change the update knows.
        for (int colour = WHITE; colour <= BLACK; colour++)
            for (int queenSide = 0; queenSide <= 1; queenSide++)
                EXPECT_TRUE(held.castled[colour][queenSide]) << "castling " << colour << queenSide;
        EXPECT_TRUE(held.enPassant);
        for (int piece = KNIGHT; piece <= QUEEN; piece++) EXPECT_TRUE(held.promotedTo[piece]) << piece;
        EXPECT_TRUE(held.promotedTaking);
        for (int piece = PAWN; piece <= QUEEN; piece++) EXPECT_TRUE(held.captured[piece]) << piece;
        for (int piece = PAWN; piece <= KING; piece++) EXPECT_TRUE(held.capturedBy[piece]) << piece;
    }
}

// A position and its mirror image evaluate the same for the side to move.
TEST_F(NetworkTest, MirrorImagesEvaluateAlike) {
    for (const NetworkCase& c : NetworkCases) {
        useNetwork(c);
        for (const char* fen : Positions) {
            setUpFen(fen);
            const int score = refreshedEvaluation(gameBoard, sideToMove);
            const std::string other = mirrored(fen);
            setUpFen(other);
            EXPECT_EQ(refreshedEvaluation(gameBoard, sideToMove), score) << c.name << ": " << fen << " / " << other;
        }
    }
}

// The evaluation as the file's format defines it, worked out here from the
// piece map alone in 64-bit integers.
int64_t formulaEvaluation(const Network& net, const uint64_t* board, const uint64_t* pieces, int side) {
    int64_t acc[2][NETWORK_HIDDEN];
    for (int view = 0; view < 2; view++)
        for (int i = 0; i < NETWORK_HIDDEN; i++) {
            acc[view][i] = net.featureBias[i];
            for (int s = 0; s < 64; s++) {
                if (pieces[s] == EMPTY) continue;
                const int colour = (board[BLACK] >> s) & 1, relative = colour == view ? 0 : 1;
                const int feature = (relative * 6 + int(pieces[s]) - PAWN) * 64 + (view == WHITE ? s : s ^ 56);
                acc[view][i] += net.featureWeights[feature][i];
            }
        }
    int pieceCount = 0;
    for (int s = 0; s < 64; s++) pieceCount += pieces[s] != EMPTY;
    int bucket = (pieceCount - 2) * net.buckets / 32;
    bucket = bucket < 0 ? 0 : bucket >= net.buckets ? net.buckets - 1 : bucket;
    int64_t sum = 0;
    for (int half = 0; half < 2; half++)
        for (int i = 0; i < NETWORK_HIDDEN; i++) {
            const int64_t v = acc[half == 0 ? side : side ^ 1][i];
            const int64_t c = v < 0 ? 0 : v > NETWORK_QA ? NETWORK_QA : v;
            sum += (net.activation == ACTIVATION_SQUARED_CLIPPED_RELU ? c * c : c) *
                   net.outputWeights[bucket][half * NETWORK_HIDDEN + i];
        }
    if (net.activation == ACTIVATION_SQUARED_CLIPPED_RELU) sum /= NETWORK_QA;
    return (sum + net.outputBias[bucket]) * net.scale / (NETWORK_QA * NETWORK_QB);
}

TEST_F(NetworkTest, EvaluationFollowsTheFormat) {
    for (const NetworkCase& c : NetworkCases) {
        const std::unique_ptr<Network> net = makeNetwork(c);
        useNetwork(*net);
        for (const char* fen : Positions) {
            setUpFen(fen);
            for (int side = WHITE; side <= BLACK; side++)
                EXPECT_EQ(refreshedEvaluation(gameBoard, side), formulaEvaluation(*net, gameBoard, gamePieces, side))
                    << c.name << ": " << fen << " side " << side;
        }
    }
    // Each division truncates toward zero: a bias alone of -1000 is
    // -1000 * 400 / 16320 = -24.5..., so -24 (and not -25).
    const std::unique_ptr<Network> net(new Network());
    net->buckets = 1;
    net->scale = 400;
    setUpFen(Positions[0]);
    for (const int activation : {ACTIVATION_CLIPPED_RELU, ACTIVATION_SQUARED_CLIPPED_RELU})
        for (const int bias : {-1000, 1000}) {
            net->activation = activation;
            net->outputBias[0] = bias;
            useNetwork(*net);
            EXPECT_EQ(refreshedEvaluation(gameBoard, WHITE), bias < 0 ? -24 : 24);
        }
}

// Every path this processor has gives the plain path's accumulators, after a
// refresh and move by move, and its evaluations, bit for bit.
TEST_F(NetworkTest, PathsGiveThePlainIntegers) {
    std::vector<const NetworkKernels*> others;
    for (const NetworkKernels* path : {&Sse2Kernels, &Avx2Kernels})
        if (networkPathAvailable(path->name)) others.push_back(path);
    if (others.empty()) GTEST_SKIP() << "this processor has only the plain path";
    for (const NetworkCase& c : NetworkCases) {
        useNetwork(c);
        for (const NetworkKernels* path : others) {
            // Positions refreshed and evaluated.
            for (const char* fen : Positions) {
                setUpFen(fen);
                Accumulator plain, other;
                networkKernels = &PlainKernels;
                refreshAccumulator(plain, gameBoard);
                const int plainScores[2] = {evaluateNetwork(plain, gameBoard, WHITE),
                                            evaluateNetwork(plain, gameBoard, BLACK)};
                networkKernels = path;
                refreshAccumulator(other, gameBoard);
                EXPECT_TRUE(sameAccumulator(plain, other)) << path->name << ", " << c.name << ": " << fen;
                for (int side = WHITE; side <= BLACK; side++)
                    EXPECT_EQ(evaluateNetwork(other, gameBoard, side), plainScores[side])
                        << path->name << ", " << c.name << ": " << fen;
            }
            // The games' updates: quiet moves, captures, castling.
            Accumulator plain, other;
            int mismatches = 0;
            playGames(
                [&] {
                    networkKernels = &PlainKernels;
                    refreshAccumulator(plain, gameBoard);
                    networkKernels = path;
                    refreshAccumulator(other, gameBoard);
                },
                [&](Move m, int mover) {
                    Accumulator plainChild, otherChild;
                    networkKernels = &PlainKernels;
                    updateAccumulator(plain, plainChild, m, mover);
                    networkKernels = path;
                    updateAccumulator(other, otherChild, m, mover);
                    if (!sameAccumulator(plainChild, otherChild) && mismatches++ < 5)
                        ADD_FAILURE() << path->name << ", " << c.name << ": after " << textOf(m);
                    plain = plainChild;
                    other = otherChild;
                });
            EXPECT_EQ(mismatches, 0);
        }
    }
}

// The start-up choice: the environment forces a path; a name it does not
// know, or a path this processor lacks, is refused and a path stays in use.
TEST_F(NetworkTest, ForcedPathsAndRefusals) {
    setenv("TARNOK_NETWORK_PATH", "plain", 1);
    EXPECT_EQ(chooseStartupNetworkPath(), "");
    EXPECT_EQ(networkKernels, &PlainKernels);
    setenv("TARNOK_NETWORK_PATH", "neon", 1);
    const std::string reason = chooseStartupNetworkPath();
    EXPECT_NE(reason.find("unknown network path neon"), std::string::npos) << reason;
    EXPECT_NE(networkKernels, nullptr);
    unsetenv("TARNOK_NETWORK_PATH");
    EXPECT_EQ(chooseStartupNetworkPath(), "");
    for (const NetworkKernels* path : {&Sse2Kernels, &Avx2Kernels}) {
        const NetworkKernels* before = networkKernels;
        const std::string refusal = chooseNetworkPath(path->name);
        if (networkPathAvailable(path->name)) {
            EXPECT_EQ(refusal, "");
            EXPECT_EQ(networkKernels, path);
        } else {
            EXPECT_NE(refusal.find("this processor has no"), std::string::npos) << refusal;
            EXPECT_EQ(networkKernels, before);
        }
    }
}

// A file that is missing, short or corrupt, or made for another network, is
// refused with its reason, and the network in use evaluates as before.
TEST_F(NetworkTest, RefusedFilesKeepTheNetworkInUse) {
    useNetwork(NetworkCases[0]);
    std::vector<int> before;
    for (const char* fen : Positions) {
        setUpFen(fen);
        before.push_back(refreshedEvaluation(gameBoard, sideToMove));
    }
    auto unchanged = [&](const std::string& what) {
        for (size_t i = 0; i < before.size(); i++) {
            setUpFen(Positions[i]);
            EXPECT_EQ(refreshedEvaluation(gameBoard, sideToMove), before[i]) << what << ": " << Positions[i];
        }
    };
    const std::vector<uint8_t> good = networkFileBytes(*makeNetwork(NetworkCases[2]));
    struct Case {
        const char* name;
        void (*change)(std::vector<uint8_t>&);
        const char* reason;
    };
    const Case cases[] = {
        {"short header", [](Bytes& b) { b.erase(b.begin() + 20, b.end()); }, "shorter than"},
        {"short payload", [](Bytes& b) { b.erase(b.end() - 10, b.end()); }, "cut short"},
        {"longer", [](Bytes& b) { b.push_back(0); }, "bytes after the header"},
        {"magic", [](Bytes& b) { b[0] = 'X'; }, "not a network file"},
        {"version", [](Bytes& b) { setWord(b, HEADER_VERSION, 2); }, "version 2"},
        {"inputs", [](Bytes& b) { setWord(b, HEADER_INPUTS, 769); }, "769 inputs"},
        {"hidden", [](Bytes& b) { setWord(b, HEADER_HIDDEN, NETWORK_HIDDEN / 2); }, "hidden values"},
        {"no bucket", [](Bytes& b) { setWord(b, HEADER_BUCKETS, 0); }, "0 output buckets"},
        {"buckets", [](Bytes& b) { setWord(b, HEADER_BUCKETS, MAX_OUTPUT_BUCKETS + 1); }, "output buckets"},
        {"activation", [](Bytes& b) { setWord(b, HEADER_ACTIVATION, 3); }, "activation 3"},
        {"QA", [](Bytes& b) { setWord(b, HEADER_QA, 127); }, "scales"},
        {"SCALE", [](Bytes& b) { setWord(b, HEADER_SCALE, 0); }, "scales"},
        {"payload size", [](Bytes& b) { setWord(b, HEADER_PAYLOAD, 1000); }, "payload of 1000"},
        {"checksum", [](Bytes& b) { b[NETWORK_HEADER_BYTES + 1234] ^= 4; }, "checksum"},
        {"feature weight", [](Bytes& b) { setHalf(b, NETWORK_HEADER_BYTES + 2, FEATURE_WEIGHT_LIMIT + 1), reseal(b); },
         "feature weight outside"},
        {"output weight", [](Bytes& b) { setHalf(b, OUTPUT_WEIGHTS_AT, -OUTPUT_WEIGHT_LIMIT - 1), reseal(b); },
         "output weight outside"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.change(bytes);
        std::string reason;
        EXPECT_FALSE(loadNetwork(bytes.data(), bytes.size(), reason)) << c.name;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
        unchanged(c.name);
    }
    // From files: a missing one, and a cut one whose reason names it.
    std::string reason;
    EXPECT_FALSE(loadNetworkFile("/nonexistent/tarnok.nnue", reason));
    EXPECT_NE(reason.find("cannot open /nonexistent/tarnok.nnue"), std::string::npos) << reason;
    unchanged("missing file");
    // A name of this process's own: both builds' tests may run at once.
    const std::string path = ::testing::TempDir() + "tarnok_network_" + std::to_string(getpid()) + ".nnue";
    FILE* out = fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    fwrite(good.data(), 1, good.size() / 2, out);
    fclose(out);
    EXPECT_FALSE(loadNetworkFile(path.c_str(), reason));
    EXPECT_EQ(reason.rfind(path + ": ", 0), 0u) << reason;
    unchanged("cut file");
    // The whole file loads, and evaluates otherwise: the checks above could tell.
    out = fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    fwrite(good.data(), 1, good.size(), out);
    fclose(out);
    EXPECT_TRUE(loadNetworkFile(path.c_str(), reason)) << reason;
    remove(path.c_str());
    int differ = 0;
    for (size_t i = 0; i < before.size(); i++) {
        setUpFen(Positions[i]);
        differ += refreshedEvaluation(gameBoard, sideToMove) != before[i];
    }
    EXPECT_GT(differ, 0);
}

}  // namespace
