// The EvalFile option of both front-end modes: a sound network file is used
// from the next search on; a missing, short, corrupt or foreign one is
// refused with its reason, and the network in use stays; "<carried>" gives
// the programs' own network back.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>

#include "live_engine.h"
#include "test_book.h"

namespace {

std::string carriedNetwork() {
    std::ifstream in(TARNOK_NETWORK_FILE_PATH, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr size_t HEADER_BYTES = 48, CHECKSUM_AT = 44;

uint32_t checksum(const std::string& bytes) {
    uint32_t h = 2166136261u;
    for (size_t i = HEADER_BYTES; i < bytes.size(); i++) h = (h ^ uint8_t(bytes[i])) * 16777619u;
    return h;
}

void putWord(std::string& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) bytes[at + i] = char(v >> (8 * i));
}

// The carried network with its one output bias (the file's last four bytes)
// raised by centipawns (an output of 1.0 is 400 of them, at QA 255 and QB
// 64), its checksum made good.
std::string raisedNetwork(int centipawns) {
    std::string bytes = carriedNetwork();
    const size_t at = bytes.size() - 4;
    uint32_t bias = 0;
    for (int i = 0; i < 4; i++) bias |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    putWord(bytes, at, bias + uint32_t(255 * 64 * centipawns / 400));
    putWord(bytes, CHECKSUM_AT, checksum(bytes));
    return bytes;
}

bool isBestMove(const std::string& line) { return line.rfind("bestmove ", 0) == 0; }

class NetworkOption : public ::testing::TestWithParam<const char*> {};

// The score of a search to depth 1 from the start: the root's best reply
// scored by the network at every leaf (no capture to look at), so a network
// whose output is raised by d scores it d lower (Black's leaves gain d).
int depthOneScore(LiveEngine& e) {
    const size_t from = e.mark();
    e.send("position startpos");
    e.send("go depth 1");
    EXPECT_NE(e.waitFor(isBestMove), "");
    const std::regex score("info depth 1 .*score cp (-?\\d+) .*");
    int found = 1 << 30;
    std::smatch m;
    for (const std::string& line : e.linesSince(from))
        if (std::regex_match(line, m, score)) found = std::stoi(m[1]);
    EXPECT_NE(found, 1 << 30);
    return found;
}

TEST_P(NetworkOption, UciUsesASoundFileAndRefusesOthers) {
    ASSERT_GT(carriedNetwork().size(), HEADER_BYTES);
    const TestBook raised("raised.nnue", raisedNetwork(50));
    std::string corrupt = raisedNetwork(50);
    corrupt[HEADER_BYTES + 1000] ^= 1;
    std::string foreign = raisedNetwork(50);
    foreign[0] = 'X';
    const TestBook bad("corrupt.nnue", corrupt), other("foreign.nnue", foreign),
        shortFile("short.nnue", carriedNetwork().substr(0, 100));
    ASSERT_NE(raised.path, "");
    LiveEngine e(GetParam(), {"--uci", "--no-book"});
    e.send("uci");
    EXPECT_EQ(e.waitForPrefix("option name EvalFile type string default <carried>"),
              "option name EvalFile type string default <carried>");
    EXPECT_NE(e.waitForPrefix("uciok"), "");
    const int carried = depthOneScore(e);
    e.send("setoption name EvalFile value " + raised.path);
    const int raisedScore = depthOneScore(e);
    EXPECT_NEAR(raisedScore, carried - 50, 1);
    const struct {
        std::string path, reason;
    } refusals[] = {
        {raised.directory + "/none.nnue", "cannot open"},
        {shortFile.path, "bytes"},
        {bad.path, "checksum"},
        {other.path, "not a network file"},
        {"/dev/zero", "longer than any network file"},  // a file without an end
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.path);
        e.send("setoption name EvalFile value " + refusal.path);
        const std::string said = e.waitForPrefix("info string EvalFile refused: ");
        EXPECT_NE(said.find(refusal.reason), std::string::npos) << said;
        EXPECT_NE(said.find("the network in use stays"), std::string::npos) << said;
        EXPECT_EQ(depthOneScore(e), raisedScore);
    }
    e.send("setoption name EvalFile value <carried>");
    EXPECT_EQ(depthOneScore(e), carried);
}

TEST_P(NetworkOption, XboardOffersTheOptionAndSaysWhyAFileIsRefused) {
    const TestBook raised("raised.nnue", raisedNetwork(50));
    ASSERT_NE(raised.path, "");
    LiveEngine e(GetParam(), {"--xboard", "--no-book"});
    e.send("xboard");
    e.send("protover 2");
    EXPECT_EQ(e.waitForPrefix("feature option=\"EvalFile"), "feature option=\"EvalFile -file <carried>\"");
    EXPECT_NE(e.waitForPrefix("feature done=1"), "");
    const size_t from = e.mark();
    e.send("option EvalFile=" + raised.path);
    e.send("option EvalFile=" + raised.directory + "/none.nnue");
    e.send("ping 1");
    EXPECT_NE(e.waitForPrefix("pong 1"), "");
    int errors = 0;
    for (const std::string& line : e.linesSince(from)) {
        if (line.rfind("Error", 0) != 0) continue;
        errors++;
        EXPECT_EQ(line.rfind("Error (network refused: ", 0), 0u) << line;
        EXPECT_NE(line.find("none.nnue"), std::string::npos) << line;
    }
    EXPECT_EQ(errors, 1);
}

const auto BuildName = [](const testing::TestParamInfo<const char*>& param) {
    return std::string(param.index == 0 ? "tarnok64" : "tarnok32");
};
INSTANTIATE_TEST_SUITE_P(BothBuilds, NetworkOption, ::testing::Values(TARNOK64_PATH, TARNOK32_PATH), BuildName);

}  // namespace
