// The engine's benchmark and its signature. One table: move-generation
// counts (a legal list generated and sorted at every counted node), the
// search signature (fixed positions, fixed depth, an empty table of fixed
// size, no book) and the speed of the static evaluation over the same
// positions.
//
//   tarnok_bench64                 the table (likewise tarnok_bench32)
//   tarnok_bench64 perft|search|evaluate|strong   one part of the table only
//   tarnok_bench64 threads [classic|strong] [PLIES] [lines N]   time to depth on 1, 2, 4
//                                  and 8 threads, the profile's signature (with N lines a depth, the strong profile's MultiPV)
//                                  depths plus PLIES (1); the strong profile's by default
//   tarnok_bench64 --record        the checked values only, one per line
//   tarnok_bench64 --check FILE    the checked values against FILE; exit 1 on a difference
//   tarnok_bench64 --record-strong, --check-strong FILE   the same for the strong
//                                  profile's signature (the front ends' search)
//
// The checked values are every count, move, score, node total and
// evaluation; times are never among them. The search signature is the
// classic profile's (the console's search); the strong signature searches
// the same positions deeper with the front ends' strong profile.
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/castling.h"
#include "board/game.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "board/position.h"
#include "driver/mode.h"
#include "driver/selftest.h"
#include "engine/game.h"
#include "eval/evaluate.h"
#include "search/ordering.h"
#include "search/profile.h"
#include "search/search.h"
#include "search/threads.h"
#include "search/tt.h"
#include "signature_positions.h"

namespace {

// 16 MB is 2^19 slots in both builds (an exact power of two, whatever the rounding).
constexpr int SIGNATURE_TABLE_MB = 16;
constexpr int EVALUATION_ROUNDS = 20000;

// Published positions with published per-depth counts of leaf positions.
// Their counts stop before the first promotion in the tree (the engine only
// ever promotes to a queen) and they hold no castling that the engine's
// stricter rule would refuse.
struct PerftRow {
    const char* name;
    const char* position;
    int depth;
    uint64_t counts[7];  // counts[d]: positions d plies below the root
};

const PerftRow PerftRows[3] = {
    {"knights", "setboard 8/1n4N1/2k5/8/8/5K2/1N4n1/8 w ---- - 0 1", 5, {1, 14, 195, 2760, 38675, 570726}},
    {"endgame", "setboard 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w ---- - 0 1", 5, {1, 14, 191, 2812, 43238, 674624}},
    {"middlegame",
     "setboard r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w ---- - 0 10",
     3,
     {1, 46, 2079, 89890}},
};


double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The engine prints its diagrams and thinking lines on standard output; the
// table goes to a copy of it taken before standard output is silenced.
FILE* table = nullptr;

void silenceEngineOutput() {
    table = fdopen(dup(fileno(stdout)), "w");
    if (!table || !freopen("/dev/null", "w", stdout)) {
        fprintf(stderr, "cannot redirect the engine's output\n");
        exit(2);
    }
}

// Counts the positions d plies below the root into counts[d], generating the
// legal list at every counted node, the leaves included (the self-test's way).
uint64_t listsGenerated = 0;
void countTree(uint64_t* board, uint64_t* pieces, int side, int ply, int depth, Move previousMove, uint64_t* counts) {
    Move list[MAX_MOVES];
    const int count = generateMoves(board, pieces, list, side, previousMove);
    listsGenerated++;
    counts[ply]++;
    if (ply == depth) return;
    for (int i = 0; i < count; i++) {
        makeMove(board, pieces, list[i], side, 0, previousMove);
        countTree(board, pieces, side ^ 1, ply + 1, depth, list[i], counts);
        unmakeMove(board, pieces, list[i], side, 0, 0);
    }
}

struct Figures {
    std::vector<std::string> records;  // the checked values
    double perftSeconds = 0, perftLists = 0;
    double publishedSeconds = 0, publishedLists = 0;
    double commandSeconds = 0;
    double searchSeconds = 0, strongSeconds = 0;
    uint64_t signatureNodes = 0, strongNodes = 0;
    double evaluateSeconds = 0, evaluateCalls = 0;
    bool publishedMatch = true;
};

void record(Figures& f, const char* format, ...) __attribute__((format(printf, 2, 3)));
void record(Figures& f, const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    f.records.push_back(line);
}

void runPerft(Figures& f) {
    // The self-test's count from the initial position, with a list at every node.
    setupPosition(INITIAL_POSITION);
    uint64_t counts[8] = {};
    listsGenerated = 0;
    auto start = std::chrono::steady_clock::now();
    countTree(gameBoard, gamePieces, sideToMove, 0, 5, 0, counts);
    f.perftSeconds = secondsSince(start);
    f.perftLists = double(listsGenerated);
    record(f, "perft initial 5 %llu", (unsigned long long)listsGenerated);

    // The published positions, each count against its published value.
    listsGenerated = 0;
    start = std::chrono::steady_clock::now();
    for (const PerftRow& row : PerftRows) {
        setupPosition(row.position);
        uint64_t rowCounts[8] = {};
        countTree(gameBoard, gamePieces, sideToMove, 0, row.depth, 0, rowCounts);
        std::string line = std::string("perft ") + row.name;
        for (int d = 1; d <= row.depth; d++) {
            line += " " + std::to_string(rowCounts[d]);
            if (rowCounts[d] != row.counts[d]) f.publishedMatch = false;
        }
        f.records.push_back(line);
    }
    f.publishedSeconds = secondsSince(start);
    f.publishedLists = double(listsGenerated);

    // The "perft" command's own recursion, which may count its last ply
    // without lists; the same count.
    setupPosition(INITIAL_POSITION);
    searchDepth = 5;
    nodeCount = 0;
    start = std::chrono::steady_clock::now();
    perft(gameBoard, gamePieces, sideToMove, 0, 0);
    f.commandSeconds = secondsSince(start);
    record(f, "perft command 5 %u", nodeCount);
}

// The strong profile searches each signature position this much deeper.
constexpr int STRONG_EXTRA_PLIES = 4;

// Signature position i searched from an empty table to its depth plus
// extraPlies, no book, under the profile searchProfile names (the strong
// one from empty killers and history, and STRONG_EXTRA_PLIES deeper); its
// move, and the seconds it took added to seconds.
Move searchSignature(int i, int extraPlies, double* seconds) {
    memoryMB = SIGNATURE_TABLE_MB;
    bookEnabled = 0;
    ttResize();
    clearOrdering(mainOrdering);
    if (searchProfile == STRONG_SEARCH) extraPlies += STRONG_EXTRA_PLIES;
    gamePly = 0;
    lastMove = 0;
    castleByTheLaws(searchProfile == STRONG_SEARCH);  // the strong profile castles as the front ends do
    setupPosition(signatureSetup(i).c_str());
    npsEstimate = measuredNps = 1000000.0;
    moveTimeBudget = 1e9;
    auto start = std::chrono::steady_clock::now();
    const Move m = rootSearch(gameBoard, gamePieces, sideToMove, SignaturePositions[i].depth + extraPlies, 0);
    *seconds += secondsSince(start);
    return m;
}

// The signature of the profile: each position's move, score and nodes, then the total.
void runSignature(Figures& f, SearchProfile profile) {
    searchProfile = profile;
    const bool strong = profile == STRONG_SEARCH;
    double& seconds = strong ? f.strongSeconds : f.searchSeconds;
    uint64_t& total = strong ? f.strongNodes : f.signatureNodes;
    for (int i = 0; i < SIGNATURE_COUNT; i++) {
        const Move m = searchSignature(i, 0, &seconds);
        char text[6] = "none";
        if (m) moveText(m, text);
        record(f, "%s %02d depth %d %s %d %u", strong ? "strong" : "search", i + 1,
               SignaturePositions[i].depth + (strong ? STRONG_EXTRA_PLIES : 0), text, lastScore, nodeCount);
        total += nodeCount;
    }
    record(f, "%s %llu", strong ? "strong signature" : "signature", (unsigned long long)total);
    searchProfile = CLASSIC_SEARCH;
    ttRelease();
}

void runEvaluation(Figures& f) {
    gamePly = 0;
    for (int i = 0; i < SIGNATURE_COUNT; i++) {
        setupPosition(signatureSetup(i).c_str());
        const int check = inCheck(gameBoard, sideToMove);
        const int score = evaluate(gameBoard, gamePieces, sideToMove, check, 0);
        long long sum = 0;
        auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < EVALUATION_ROUNDS; r++) sum += evaluate(gameBoard, gamePieces, sideToMove, check, r & 7);
        f.evaluateSeconds += secondsSince(start);
        f.evaluateCalls += EVALUATION_ROUNDS;
        record(f, "evaluate %02d %d %lld", i + 1, score, sum);
    }
}

void printTable(const Figures& f, bool perftPart, bool searchPart, bool evaluatePart, bool strongPart) {
    const char* build = sizeof(void*) == 8 ? "64" : "32";
    fprintf(table, "Tarnok benchmark, %s-bit build\n\n", build);
    fprintf(table, "%-44s %14s %9s %14s\n", "figure", "count", "seconds", "per second");
    if (perftPart) {
        fprintf(table, "%-44s %14.0f %9.3f %14.0f\n", "perft 5, initial position: lists", f.perftLists, f.perftSeconds,
                f.perftLists / f.perftSeconds);
        fprintf(table, "%-44s %14.0f %9.3f %14.0f\n",
                f.publishedMatch ? "perft, 3 published positions: lists" : "perft, 3 published positions: WRONG COUNT",
                f.publishedLists, f.publishedSeconds, f.publishedLists / f.publishedSeconds);
        fprintf(table, "%-44s %14.0f %9.3f %14.0f\n", "perft command recursion: positions", 5072213.0, f.commandSeconds,
                5072213.0 / f.commandSeconds);
    }
    if (searchPart) {
        char label[64];
        snprintf(label, sizeof label, "search signature, %d positions: nodes", SIGNATURE_COUNT);
        fprintf(table, "%-44s %14llu %9.3f %14.0f\n", label, (unsigned long long)f.signatureNodes, f.searchSeconds,
                double(f.signatureNodes) / f.searchSeconds);
    }
    if (strongPart) {
        char label[64];
        snprintf(label, sizeof label, "strong signature, %d positions: nodes", SIGNATURE_COUNT);
        fprintf(table, "%-44s %14llu %9.3f %14.0f\n", label, (unsigned long long)f.strongNodes, f.strongSeconds,
                double(f.strongNodes) / f.strongSeconds);
    }
    if (evaluatePart)
        fprintf(table, "%-44s %14.0f %9.3f %14.0f\n", "evaluate calls", f.evaluateCalls, f.evaluateSeconds,
                f.evaluateCalls / f.evaluateSeconds);
    if (searchPart) fprintf(table, "\nsignature: %llu nodes\n", (unsigned long long)f.signatureNodes);
    if (strongPart) fprintf(table, "strong signature: %llu nodes\n", (unsigned long long)f.strongNodes);
    fprintf(table, "\nReproduce: make bench (both builds), or build/tarnok_bench%s [perft|search|evaluate|strong]\n",
            build);
    fprintf(table, "after building; docs/performance.md gives the paired timing runs and the figures.\n");
}

int checkRecords(const Figures& f, const char* path) {
    FILE* in = fopen(path, "r");
    if (!in) {
        fprintf(table, "cannot read %s\n", path);
        return 2;
    }
    std::vector<std::string> expected;
    char line[256];
    while (fgets(line, sizeof line, in)) {
        line[strcspn(line, "\r\n")] = 0;
        if (line[0] && line[0] != '#') expected.push_back(line);
    }
    fclose(in);
    int differences = 0;
    const size_t n = expected.size() > f.records.size() ? expected.size() : f.records.size();
    for (size_t i = 0; i < n; i++) {
        const std::string want = i < expected.size() ? expected[i] : "(nothing)";
        const std::string got = i < f.records.size() ? f.records[i] : "(nothing)";
        if (want != got) {
            fprintf(table, "expected: %s\n     got: %s\n", want.c_str(), got.c_str());
            differences++;
        }
    }
    if (!f.publishedMatch) {
        fprintf(table, "a published perft count differs\n");
        differences++;
    }
    fprintf(table, "%s: %zu values, %d differences\n", differences ? "FAILED" : "passed", f.records.size(),
            differences);
    return differences ? 1 : 0;
}

// Time to depth on several threads: every signature position searched to its
// depth plus extraPlies from an empty table, on each number of threads, under
// the profile; the move of the main search, its score and the nodes of all threads.
void runThreads(SearchProfile profile, int extraPlies, int lines) {
    const int counts[] = {1, 2, 4, 8};
    searchProfile = profile;
    searchLines = lines;
    fprintf(table, "Time to depth, %d-bit build, %s profile, signature depths + %d, %d line%s a depth, %d processors\n\n",
            sizeof(void*) == 8 ? 64 : 32, profile == STRONG_SEARCH ? "strong" : "classic",
            extraPlies + (profile == STRONG_SEARCH ? STRONG_EXTRA_PLIES : 0), lines, lines > 1 ? "s" : "",
            availableProcessors());
    fprintf(table, "%8s %14s %9s %14s %9s %9s\n", "threads", "nodes", "seconds", "nodes/s", "speed-up", "nps-up");
    double oneSeconds = 0, oneNps = 0;
    for (int threads : counts) {
        searchThreads = threads;
        double seconds = 0;
        uint64_t nodes = 0;
        for (int i = 0; i < SIGNATURE_COUNT; i++) {
            searchSignature(i, extraPlies, &seconds);
            nodes += searchNodeTotal();
        }
        const double nps = nodes / seconds;
        if (threads == 1) oneSeconds = seconds, oneNps = nps;
        fprintf(table, "%8d %14llu %9.3f %14.0f %9.2f %9.2f\n", threads, (unsigned long long)nodes, seconds, nps,
                oneSeconds / seconds, nps / oneNps);
        fflush(table);
    }
    searchThreads = 1;
    searchLines = 1;
    searchProfile = CLASSIC_SEARCH;
    ttRelease();
}

}  // namespace

int main(int argc, char** argv) {
    const char* part = argc == 2 ? argv[1] : "";
    const bool recordStrong = strcmp(part, "--record-strong") == 0;
    const bool checkStrong = argc == 3 && strcmp(argv[1], "--check-strong") == 0;
    const bool recordOnly = strcmp(part, "--record") == 0 || recordStrong;
    const bool check = (argc == 3 && strcmp(argv[1], "--check") == 0) || checkStrong;
    const bool onePart = strcmp(part, "perft") == 0 || strcmp(part, "search") == 0 || strcmp(part, "evaluate") == 0 ||
                         strcmp(part, "strong") == 0;
    const bool threadsPart = argc >= 2 && argc <= 6 && strcmp(argv[1], "threads") == 0;
    if (argc > 1 && !recordOnly && !check && !onePart && !threadsPart) {
        fprintf(stderr,
                "usage: %s [perft | search | evaluate | strong | threads [classic|strong] [PLIES] [lines N] | --record | "
                "--check FILE | --record-strong | --check-strong FILE]\n",
                argv[0]);
        return 2;
    }
    const bool strongOnly = recordStrong || checkStrong;
    const bool perftPart = !strongOnly && (!onePart || strcmp(part, "perft") == 0);
    const bool searchPart = !strongOnly && (!onePart || strcmp(part, "search") == 0);
    const bool evaluatePart = !strongOnly && (!onePart || strcmp(part, "evaluate") == 0);
    // The checked values of --record and --check are the classic ones; the
    // strong signature has its own file.
    const bool strongPart = strongOnly || (!recordOnly && !check && (!onePart || strcmp(part, "strong") == 0));
    silenceEngineOutput();
    initSliderTables();
    initLeaperTables();
    // The console's thinking lines go to the silenced output: the searches
    // are timed as the engine runs them.
    chooseMode(false);
    if (threadsPart) {
        int argument = 2;
        SearchProfile profile = STRONG_SEARCH;
        if (argc > argument && strcmp(argv[argument], "classic") == 0) profile = CLASSIC_SEARCH, argument++;
        else if (argc > argument && strcmp(argv[argument], "strong") == 0) argument++;
        const int plies = argc > argument && strcmp(argv[argument], "lines") != 0 ? atoi(argv[argument++]) : 1;
        int lines = 1;
        if (argc == argument + 2 && strcmp(argv[argument], "lines") == 0) lines = atoi(argv[argument + 1]);
        runThreads(profile, plies, lines < 1 ? 1 : lines > MAX_SEARCH_LINES ? MAX_SEARCH_LINES : lines);
        return 0;
    }
    Figures f;
    if (perftPart) runPerft(f);
    if (searchPart) runSignature(f, CLASSIC_SEARCH);
    if (strongPart) runSignature(f, STRONG_SEARCH);
    if (evaluatePart) runEvaluation(f);
    int status = 0;
    if (recordOnly)
        for (const std::string& r : f.records) fprintf(table, "%s\n", r.c_str());
    else if (check)
        status = checkRecords(f, argv[2]);
    else
        printTable(f, perftPart, searchPart, evaluatePart, strongPart);
    fflush(table);
    return status;
}
