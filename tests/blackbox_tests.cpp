// The real programs, driven through standard input and output as a front end
// or a person at the console drives them; every case runs on both builds.
#include <gtest/gtest.h>

#include <string>

#include "engine_process.h"

namespace {

const std::string FeatureLines =
    "feature myname=\"Tarnok 0181 KW\"\n"
    "feature reuse=1\n"
    "feature setboard=1\n"
    "feature memory=1\n"
    "feature smp=1\n"
    "feature usermove=1\n"
    "feature san=0\n"
    "feature time=1\n"
    "feature debug=1\n"
    "feature done=1\n";

class Protocol : public ::testing::TestWithParam<const char*> {
  protected:
    EngineRun run(const std::string& input) { return runEngine(GetParam(), input); }
};

TEST_P(Protocol, StartsWithBannerAndDiagram) {
    EngineRun r = run("quit\n");
    ASSERT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.output.compare(0, 15, "\nTarnok 0181 KW"), 0) << r.output;
    EXPECT_NE(r.output.find("\n\n###ABCDEFGH###\n#8 rnbqkbnr\n#7 pppppppp\n"), std::string::npos) << r.output;
    EXPECT_EQ(afterStartup(r.output), "> ");
}

TEST_P(Protocol, HandshakeTranscript) {
    EngineRun r = run("xboard\nprotover 2\nquit\n");
    ASSERT_EQ(r.exitStatus, 0);
    EXPECT_EQ(afterStartup(r.output), "> feature done=0\n" + FeatureLines);
}

TEST_P(Protocol, PromptRuleAndSilence) {
    // Unknown commands, empty and blank lines, and exact commands with extra
    // characters or another case: nothing but the prompt.
    EngineRun r =
        run("ping 1\npost\nhard\n?\n\n   \t\nXboard\nxboards\nquitx\nsd\nsd x\ncores 4\nrandom\nwhite\nblack\nquit\n");
    ASSERT_EQ(r.exitStatus, 0);
    std::string prompts;
    for (int i = 0; i < 16; i++) prompts += "> ";
    EXPECT_EQ(afterStartup(r.output), prompts);
}

TEST_P(Protocol, ProtoverMatchesInsideTheFirstWord) {
    EngineRun r = run("xboard\nxprotoverx\nquit\n");
    EXPECT_EQ(afterStartup(r.output), "> feature done=0\n" + FeatureLines);
}

TEST_P(Protocol, LongLinesArriveInPieces) {
    // 255 characters of padding, then "xboard" as the next piece of the same line.
    EngineRun r = run(std::string(255, 'z') + "xboard\nquit\n");
    ASSERT_EQ(r.exitStatus, 0);
    EXPECT_EQ(afterStartup(r.output), "> > feature done=0\n");
}

TEST_P(Protocol, EndOfInputEndsCleanly) {
    EngineRun r = run("xboard\n");
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_FALSE(r.timedOut);
    r = run("xboard");  // a last line without newline is still carried out
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(afterStartup(r.output), "> feature done=0\n");
    r = run("");
    EXPECT_EQ(r.exitStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, Protocol, ::testing::Values(TARNOK64_PATH, TARNOK32_PATH),
                         [](const testing::TestParamInfo<const char*>& param) {
                             return std::string(param.index == 0 ? "tarnok64" : "tarnok32");
                         });

}  // namespace
