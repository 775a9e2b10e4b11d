// libFuzzer target: arbitrary bytes fed to the command loop as input lines,
// cut the way the engine's own reader cuts them (at most 255 characters, or
// through a newline). An input whose first line is "--xboard" runs in the
// front-end mode, one whose first line is "--uci" in the UCI mode, any other
// in the console mode. Every input starts from a
// freshly started engine (fresh_engine.h). Searches are kept to a few
// thousand nodes and a second so the time goes into input handling; commands
// that end the process are passed over. In the front-end mode each line is
// followed by what the mode does between lines (analysis, pondering), and a
// search that would think without end stops after a few thousand nodes as if
// a line had come.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "board/attacks.h"
#include "driver/commands.h"
#include "driver/listen.h"
#include "driver/mode.h"
#include "driver/uci.h"
#include "fresh_engine.h"

namespace {

constexpr double FUZZ_SPEED = 3000.0;  // nodes per second the searches assume
constexpr int FUZZ_TABLE_MB = 1;
constexpr uint32_t FUZZ_ENDLESS_NODES = 3000;  // where an analysis or a ponder search stops

bool endsProcess(const char* line) {
    char word[256] = "";
    if (sscanf(line, "%255s", word) != 1) return false;
    return strcmp(word, "quit") == 0 || strcmp(word, "perft") == 0 || strcmp(word, "test") == 0;
}

// The front-end mode with its clock held to the fuzzing budget.
EngineMode FuzzXboardMode;

void prepareFuzzClock() {
    chooseMode(true);
    engineMode->prepareClock();
    if (moveTimeBudget > 1.0) moveTimeBudget = 1.0;
    if (moveTimeLimitMs > 1000) moveTimeLimitMs = 1000;
    engineMode = &FuzzXboardMode;
}

// Stands in for the modes' listeners, which read the input's queue: the
// input here is the fuzzer's, line by line. Every search of the front-end
// and UCI modes stops after a few thousand nodes.
void stopEndlessSearches() {
    if (nodeCount < FUZZ_ENDLESS_NODES) return;
    searchCancelled = true;
    requestStop();
}

enum FuzzMode { CONSOLE, XBOARD, UCI };

void startInput(FuzzMode mode) {
    startFreshEngine(mode == XBOARD, FUZZ_TABLE_MB);
    if (mode == XBOARD) engineMode = &FuzzXboardMode;
    if (mode == UCI) enterUci(false);
    if (mode != CONSOLE) {
        searchStoppable = true;
        checkpointListener = stopEndlessSearches;
    }
    npsEstimate = measuredNps = FUZZ_SPEED;
}


}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!freopen("/dev/null", "w", stdout)) return 1;  // the engine's answers are not the subject
    initSliderTables();
    initLeaperTables();
    chooseMode(true);
    FuzzXboardMode = *engineMode;
    FuzzXboardMode.prepareClock = prepareFuzzClock;
    FuzzXboardMode.readLine = nullptr;  // the fuzzer's input is read here
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char XboardSwitch[] = "--xboard\n", UciSwitch[] = "--uci\n";
    FuzzMode mode = CONSOLE;
    size_t pos = 0;
    if (size >= sizeof XboardSwitch - 1 && memcmp(data, XboardSwitch, sizeof XboardSwitch - 1) == 0) {
        mode = XBOARD;
        pos = sizeof XboardSwitch - 1;
    } else if (size >= sizeof UciSwitch - 1 && memcmp(data, UciSwitch, sizeof UciSwitch - 1) == 0) {
        mode = UCI;
        pos = sizeof UciSwitch - 1;
    }
    startInput(mode);
    char line[256];
    while (pos < size) {
        size_t n = 0;
        while (pos < size && n < 255) {
            char c = char(data[pos++]);
            line[n++] = c;
            if (c == '\n') break;
        }
        line[n] = 0;
        if (moveTimeBudget > 1.0) moveTimeBudget = 1.0;
        npsEstimate = measuredNps = FUZZ_SPEED;
        if (endsProcess(line)) continue;
        if (mode == UCI) {
            handleUciLine(line);
            continue;
        }
        handleLine(line);
        engineMode->afterLine();
    }
    return 0;
}
