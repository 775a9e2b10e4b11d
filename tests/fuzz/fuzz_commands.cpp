// libFuzzer targets: arbitrary bytes fed to the engine as input lines, cut
// the way the engine's own readers cut them (the console's through a newline
// or at 255 characters; the front-end modes' through a newline, a line too
// long refused whole, here beyond FUZZ_LINE_LIMIT). An input whose first line is "--xboard" runs in the
// front-end mode, one whose first line is "--uci" in the UCI mode, any other
// in the console mode. Every input starts from a freshly started engine
// (fresh_engine.h); commands that end the process are passed over.
//
// Two targets from this file:
// - fuzz_commands: every search stops after a few hundred nodes, through the
//   search's own node limit, and no search waits on the clock, so the time
//   goes into reading and acting on the input;
// - fuzz_commands_slow (TARNOK_FUZZ_SLOW): the searches run to the budgets
//   the modes' clocks give them (the console's at the speed assumed below, the
//   front-end modes' held to FUZZ_SEARCH_MS), and the lines
//   of an input wait in the mode's input queue, so a search hears the lines
//   after the one that started it as a front end's would arrive: "?", stop,
//   force, ponderhit, a move while it ponders; a search that would think
//   without end stops after a few thousand nodes once no line is left.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "driver/clock.h"
#include "driver/commands.h"
#include "driver/input.h"
#include "driver/listen.h"
#include "driver/mode.h"
#include "driver/uci.h"
#include "fresh_engine.h"

namespace {

constexpr double FUZZ_SPEED = 3000.0;  // nodes per second the searches assume
constexpr int FUZZ_TABLE_MB = 1;
#ifdef TARNOK_FUZZ_SLOW
constexpr bool SLOW = true;
#else
constexpr bool SLOW = false;
#endif
constexpr size_t FUZZ_LINE_LIMIT = 1024;     // the longest line the front-end modes read here
constexpr double FUZZ_NODES = 64;              // where every search of the fast target stops
constexpr uint32_t FUZZ_ENDLESS_NODES = 8192;   // where the slow target's endless searches stop
constexpr int FUZZ_SEARCH_MS = 20;               // the longest search of the slow target on the clock

bool endsProcess(const char* line) {
    char word[256] = "";
    if (sscanf(line, "%255s", word) != 1) return false;
    return strcmp(word, "quit") == 0 || strcmp(word, "perft") == 0 || strcmp(word, "test") == 0;
}

enum FuzzMode { CONSOLE, XBOARD, UCI };

// The front-end mode, its input read here.
EngineMode FuzzXboardMode;

// The mode's report, and at the end of a search without end in the fast
// target, which its node limit has ended: as if it had run to its deepest
// iteration, so an analysis is not started again before the position changes.
const SearchReport* modeReport = nullptr;
SearchReport FuzzReport;

void endSearch() {
    modeReport->searchEnded();
    if (!SLOW && moveTimeBudget >= ENDLESS_SECONDS) searchAborted = 0;
}

// The slow target's listening: the mode's own, over the waiting lines; a
// search on the clock ends after FUZZ_SEARCH_MS at most, whatever time its
// clock gives it (and on however many threads), and once no line is left
// an endless search ends as if one had come.
void (*modeListener)() = nullptr;

void listenThenEnd() {
    modeListener();
    if (moveTimeBudget < ENDLESS_SECONDS) {
        if (clockMs() - searchStartMs >= FUZZ_SEARCH_MS) requestStop();
        return;
    }
    if (inputWaiting() || nodeCount < FUZZ_ENDLESS_NODES) return;
    searchCancelled = true;
    requestStop();
}

void startInput(FuzzMode mode) {
    startFreshEngine(mode == XBOARD, FUZZ_TABLE_MB);
    if (mode == XBOARD) {
        engineMode = &FuzzXboardMode;
        useFrontEndSearch();
    }
    if (mode == UCI) enterUci(SLOW);
    if (mode == XBOARD && SLOW) {
        searchStoppable = true;
        checkpointListener = listenWhileThinking;
    }
    if (SLOW && mode != CONSOLE) {
        modeListener = checkpointListener;
        checkpointListener = listenThenEnd;
    }
    if (!SLOW) nodeLimit = FUZZ_NODES;
    modeReport = searchReport;
    FuzzReport = {modeReport->searchStarted, modeReport->lineFound, endSearch};
    searchReport = &FuzzReport;
    npsEstimate = measuredNps = FUZZ_SPEED;
    feedInputByHand();
}

// Carries out one line as the mode's loop does.
void carryOut(FuzzMode mode, const char* line) {
    // The console has no search without end: an absurd level is only long.
    if (moveTimeBudget > 1.0 && (mode == CONSOLE || moveTimeBudget < ENDLESS_SECONDS)) moveTimeBudget = 1.0;
    npsEstimate = measuredNps = FUZZ_SPEED;
    if (mode == UCI) {
        handleUciLine(line);
        return;
    }
    if (isOverlongLine(line))
        refuseOverlongLine(line);  // as the mode's reader does
    else
        handleLine(line);
    engineMode->afterLine();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!freopen("/dev/null", "w", stdout)) return 1;  // the engine's answers are not the subject
    initSliderTables();
    initLeaperTables();
    chooseMode(true);
    FuzzXboardMode = *engineMode;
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
    std::vector<std::string> lines;
    while (pos < size) {
        std::string line;
        // The console reads pieces of 255 characters; the front-end modes
        // whole lines, and refuse a longer one than they read (here a
        // shorter bound than theirs, so that inputs reach it).
        // The limit counts a line's characters, not its end.
        const size_t longest = mode == CONSOLE ? 255 : FUZZ_LINE_LIMIT + 2;
        while (pos < size && line.size() < longest) {
            const char c = char(data[pos++]);
            line += c;
            if (c == '\n') break;
        }
        const bool ended = !line.empty() && line.back() == '\n';
        if (mode != CONSOLE && line.size() - (ended ? 1 : 0) > FUZZ_LINE_LIMIT) {
            while (!ended && pos < size && data[pos++] != '\n') continue;
            line = overlongLine(line);
        } else {
            // A NUL ends the line, as it ends the line the engine's reader hands on.
            line.resize(strlen(line.c_str()));
        }
        if (isOverlongLine(line) || !endsProcess(line.c_str())) lines.push_back(line);
    }
    if (SLOW && mode != CONSOLE) {
        // Every line waits in the queue from the start; a last "stop" gives an
        // endless UCI search its move.
        for (const std::string& line : lines) queueInputLine(line.c_str());
        if (mode == UCI) queueInputLine("stop\n");
        std::string line;
        while (takeInputLine(line)) carryOut(mode, line.c_str());
        return 0;
    }
    for (const std::string& line : lines) carryOut(mode, line.c_str());
    return 0;
}
