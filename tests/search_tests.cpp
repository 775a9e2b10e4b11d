// The search: mate distances, draws, quiescence, the node budget, repeatability,
// the thinking output, the stop request and the report.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>
#include <vector>

#include "eval/evaluate.h"
#include "search/report.h"
#include "search/search.h"
#include "search/tt.h"
#include "test_support.h"

namespace {

// Deep enough for the table to bring a move of an earlier search forward.
constexpr int GAME_SEARCH_DEPTH = 5;

// Independent of the search: side forces mate within n of its own moves.
bool forcesMate(int side, int n, Move previousMove) {
    Move list[MAX_MOVES];
    const int count = generateMoves(gameBoard, gamePieces, list, side, previousMove);
    for (int i = 0; i < count; i++) {
        makeMove(gameBoard, gamePieces, list[i], side, 0, 0);
        Move replies[MAX_MOVES];
        const int replyCount = generateMoves(gameBoard, gamePieces, replies, side ^ 1, list[i]);
        bool mates = replyCount == 0 ? inCheck(gameBoard, side ^ 1) != 0 : n > 1;
        for (int j = 0; j < replyCount && mates; j++) {
            makeMove(gameBoard, gamePieces, replies[j], side ^ 1, 0, 0);
            mates = forcesMate(side, n - 1, replies[j]);
            unmakeMove(gameBoard, gamePieces, replies[j], side ^ 1, 0, 0);
        }
        unmakeMove(gameBoard, gamePieces, list[i], side, 0, 0);
        if (mates) return true;
    }
    return false;
}

class Search : public ::testing::Test {
  protected:
    void SetUp() override {
        initEngineTables();
        savedMemory = memoryMB;
        memoryMB = 16;
        ttResize();
        bookEnabled = 0;
        npsEstimate = 1000000.0;
        measuredNps = 1000000.0;
        moveTimeBudget = 1000000.0;  // the depth limit ends these searches
    }
    void TearDown() override {
        memoryMB = savedMemory;
        bookEnabled = 1;
        moveTimeBudget = 0.0;
        ttResize();
    }
    // Searches the game position to depth with its thinking output captured.
    Move search(int depth, std::string* output = nullptr) {
        testing::internal::CaptureStdout();
        Move m = rootSearch(gameBoard, gamePieces, sideToMove, depth, lastMove);
        std::string text = testing::internal::GetCapturedStdout();
        if (output) *output = text;
        return m;
    }
    int savedMemory = 64;
};

TEST_F(Search, MatesAreFoundWithTheirDistance) {
    struct Case {
        const char* fen;
        int moves;
    };
    const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1}, {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 2},
        {"7k/8/8/6K1/8/8/8/1R6 w - - 0 1", 2},    {"8/8/8/8/7k/8/R7/1R4K1 w - - 0 1", 3},
        {"6k1/8/8/6K1/8/8/8/1R6 w - - 0 1", 3},
    };
    for (const Case& c : cases) {
        setUpFen(c.fen);
        ASSERT_TRUE(forcesMate(WHITE, c.moves, 0)) << c.fen;
        if (c.moves > 1) {
            ASSERT_FALSE(forcesMate(WHITE, c.moves - 1, 0)) << c.fen;
        }
        ttResize();
        Move m = search(2 * c.moves + 1);
        EXPECT_EQ(lastScore, MATE_SCORE - (2 * c.moves - 1)) << c.fen;
        // The chosen move keeps the mate at its distance.
        makeMove(gameBoard, gamePieces, m, WHITE, 0, 0);
        Move replies[MAX_MOVES];
        const int replyCount = generateMoves(gameBoard, gamePieces, replies, BLACK, m);
        if (c.moves == 1) {
            EXPECT_EQ(replyCount, 0) << c.fen;
            EXPECT_TRUE(inCheck(gameBoard, BLACK)) << c.fen;
        }
        for (int j = 0; j < replyCount; j++) {
            makeMove(gameBoard, gamePieces, replies[j], BLACK, 0, 0);
            EXPECT_TRUE(forcesMate(WHITE, c.moves - 1, replies[j])) << c.fen << " " << textOf(m);
            unmakeMove(gameBoard, gamePieces, replies[j], BLACK, 0, 0);
        }
    }
}

TEST_F(Search, MatedAndStalematedNodes) {
    setUpFen("6R1/5ppk/8/8/8/8/8/6K1 b - - 0 1");  // not mate: Kxg8
    EXPECT_NE(alphaBeta(gameBoard, gamePieces, BLACK, 1, 1, 0, -SCORE_INFINITE, SCORE_INFINITE, 1, 1), -MATE_SCORE + 1);
    setUpFen("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");  // mated
    gamePly = 4;
    EXPECT_EQ(alphaBeta(gameBoard, gamePieces, BLACK, 2, 7, 0, -SCORE_INFINITE, SCORE_INFINITE, 1, 1), -MATE_SCORE + 3);
    gamePly = 0;
    setUpFen("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");  // stalemated
    EXPECT_EQ(alphaBeta(gameBoard, gamePieces, BLACK, 3, 1, 0, -SCORE_INFINITE, SCORE_INFINITE, 1, 1), 0);
    // The side to move can stalemate instead of winning a queen ending? It must not:
    // here White to move wins, and the search must not choose the stalemating Qf7.
    setUpFen("7k/8/6K1/8/8/8/5Q2/8 w - - 0 1");
    Move m = search(5);
    EXPECT_GT(lastScore, 29000);
    EXPECT_NE(textOf(m), "f2f7");
}

TEST_F(Search, ThirdOccurrenceIsADrawWithoutCountingTheNode) {
    setUpFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    gamePly = 6;
    const uint64_t key = gameBoard[BOARD_KEY];
    GameHistory[2] = key;
    GameHistory[4] = key;
    GameHistory[3] = key;  // the other side to move: not counted
    nodeCount = 0;
    nodeBudget = 1e9;
    EXPECT_EQ(alphaBeta(gameBoard, gamePieces, WHITE, 4, 6, 0, -SCORE_INFINITE, SCORE_INFINITE, 1, 1), 0);
    EXPECT_EQ(nodeCount, 0u);
    GameHistory[2] = GameHistory[0] = 0;  // only a second occurrence: searched
    EXPECT_GT(alphaBeta(gameBoard, gamePieces, WHITE, 2, 6, 0, -SCORE_INFINITE, SCORE_INFINITE, 1, 1), 500);
    EXPECT_GT(nodeCount, 0u);
    gamePly = 0;
}

TEST_F(Search, ForcedRepetitionSavesALostPosition) {
    // Black is a rook up, but White checks: Qe8+ Kh7 Qh5+ Kg8, twice in the game.
    // The next Qe8+ meets its position a third time, which only a repetition
    // over the game and the search path can see.
    setUpFen("6k1/6p1/8/8/8/8/qr4PP/4Q2K w - - 0 1");
    for (const char* text : {"e1e8", "g8h7", "e8h5", "h7g8", "h5e8", "g8h7", "e8h5", "h7g8"}) {
        GameHistory[gamePly] = positionKey(gameBoard, sideToMove, lastMove);
        playMoves({text});
    }
    GameHistory[gamePly] = positionKey(gameBoard, sideToMove, lastMove);
    Move m = search(6);
    EXPECT_EQ(lastScore, 0);
    EXPECT_EQ(textOf(m), "h5e8");
    // Without the game's history the same position is lost.
    memset(GameHistory, 0, sizeof(uint64_t) * size_t(gamePly));
    ttResize();
    search(6);
    EXPECT_LT(lastScore, -300);
    gamePly = 0;
}

// At depth 1 only the quiescence search sees that taking the knight loses the
// queen to the e5 pawn: the good moves are quiet queen moves.
TEST_F(Search, QuiescenceFindsTheQuietSavingMove) {
    setUpFen("6k1/8/5p2/4p3/3Q4/n7/1P6/6K1 w - - 0 1");
    Move m = search(1);
    EXPECT_EQ(movePiece(m), QUEEN) << textOf(m);
    EXPECT_EQ(moveCaptured(m), EMPTY) << textOf(m);
    EXPECT_GT(lastScore, 0);
}

TEST_F(Search, QuiescenceResults) {
    // No captures: the static score, or beta when it reaches beta.
    setUpFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    nodeBudget = 1e9;
    int16_t s = quiesce(gameBoard, gamePieces, WHITE, 0, 0, 0, -SCORE_INFINITE, SCORE_INFINITE, 1);
    EXPECT_EQ(s, int16_t(gameBoard[BOARD_SCORE]));
    EXPECT_EQ(quiesce(gameBoard, gamePieces, WHITE, 0, 0, 0, -SCORE_INFINITE, 100, 1), 100);
    // In check with no legal capture: the evaluation, a mate score when mated.
    setUpFen("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
    EXPECT_EQ(quiesce(gameBoard, gamePieces, BLACK, 0, 1, 0, -SCORE_INFINITE, SCORE_INFINITE, 1), -MATE_SCORE + 1);
    // The budget spent: 0, aborted, not counted.
    nodeCount = 50;
    nodeBudget = 50;
    searchAborted = 0;
    EXPECT_EQ(quiesce(gameBoard, gamePieces, BLACK, 0, 1, 0, -SCORE_INFINITE, SCORE_INFINITE, 1), 0);
    EXPECT_EQ(searchAborted, 1);
    EXPECT_EQ(nodeCount, 50u);
    searchAborted = 0;
}

TEST_F(Search, BudgetCutOffPlaysTheLastFinishedIteration) {
    setUpFen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    npsEstimate = 1.0;
    moveTimeBudget = 30000.0;  // 30000 nodes
    std::string output;
    Move m = search(40, &output);
    EXPECT_GE(nodeCount, 30000u);
    EXPECT_LE(nodeCount, 30001u);
    // The last thinking line that is an iteration line names the move played.
    std::istringstream lines(output);
    std::string line, lastIteration;
    int lastDepth = 0;
    while (std::getline(lines, line)) {
        int depth;
        if (sscanf(line.c_str(), "%d", &depth) == 1 && depth > 0) lastIteration = line, lastDepth = depth;
    }
    ASSERT_FALSE(lastIteration.empty());
    EXPECT_LT(lastDepth, 40);
    EXPECT_EQ(lastIteration.substr(lastIteration.rfind(' ') + 1), textOf(m));
    // No budget at all: the headers, the first move, lastScore -32000.
    moveTimeBudget = 0.0;
    npsEstimate = 1.0;
    m = search(40, &output);
    EXPECT_EQ(output, "#NPS: 1.000000\ndepth score time nodes move\n");
    EXPECT_EQ(lastScore, -SCORE_INFINITE);
    Move list[MAX_MOVES];
    generateMoves(gameBoard, gamePieces, list, sideToMove, 0);
    EXPECT_TRUE(sameMove(m, list[0]) || ttLookup(gameBoard[BOARD_KEY]));
}

TEST_F(Search, SameSearchFromAFreshTableIsRepeatable) {
    setUpFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    ttResize();
    Move first = search(5);
    uint32_t firstNodes = nodeCount;
    int firstScore = lastScore;
    ttResize();
    Move second = search(5);
    EXPECT_EQ(nodeCount, firstNodes);
    EXPECT_EQ(first, second);
    EXPECT_EQ(lastScore, firstScore);
}

TEST_F(Search, ThinkingOutputFormat) {
    setUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    std::string output;
    search(4, &output);
    std::istringstream lines(output);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "#NPS: 1000000.000000");
    std::getline(lines, line);
    EXPECT_EQ(line, "depth score time nodes move");
    int lastDepth = 0;
    while (std::getline(lines, line)) {
        // "depth score centiseconds nodes move", nothing else.
        int depth, score, centiseconds, consumed = 0;
        unsigned long nodes;
        char move[8] = "";
        ASSERT_EQ(sscanf(line.c_str(), "%d %d %d %lu %7s%n", &depth, &score, &centiseconds, &nodes, move, &consumed), 5)
            << line;
        EXPECT_EQ(size_t(consumed), line.size()) << line;
        EXPECT_EQ(line, std::to_string(depth) + " " + std::to_string(score) + " " + std::to_string(centiseconds) + " " +
                            std::to_string(nodes) + " " + move);
        const std::string text = move;
        EXPECT_TRUE(text.size() == 4 && text[0] >= 'a' && text[0] <= 'h' && text[1] >= '1' && text[1] <= '8' &&
                    text[2] >= 'a' && text[2] <= 'h' && text[3] >= '1' && text[3] <= '8')
            << line;
        EXPECT_GE(depth, lastDepth);
        lastDepth = depth;
    }
    EXPECT_EQ(lastDepth, 4);
}

// In a game the table's move from an earlier search leads the iteration, so
// entries before it in the list are searched after it and may raise the best
// score before the loop reaches it; its entry must keep its own score.
TEST_F(Search, FirstMoveKeepsTheScoreOfItsOwnSearch) {
    setUpFen("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    for (int i = 0; i < 3; i++) {  // the engine plays both sides, as after "go"
        GameHistory[gamePly] = gameBoard[BOARD_KEY];
        const Move m = search(GAME_SEARCH_DEPTH);
        makeMove(gameBoard, gamePieces, m, sideToMove, 1, lastMove);
        lastMove = m;
        sideToMove ^= 1;
        gamePly++;
    }
    Move list[MAX_MOVES];
    const int count = generateMoves(gameBoard, gamePieces, list, sideToMove, lastMove);
    const TTEntry* entry = ttLookup(gameBoard[BOARD_KEY]);
    ASSERT_TRUE(entry && entry->bound != BOUND_UPPER && entry->move);
    const Move first = entry->move;
    int at = 0;
    while (at < count && !sameMove(list[at], first)) at++;
    ASSERT_LT(at, count);
    ASSERT_GT(at, 0) << "the table's move should not lead the generated list";

    // The first move's own full-window score, from the same table the
    // iteration will see.
    std::vector<TTEntry> saved(ttTable, ttTable + ttEntryCount);
    const uint64_t rootKey = gameBoard[BOARD_KEY];
    nodeBudget = 1e9;
    makeMove(gameBoard, gamePieces, first, sideToMove, 1, lastMove);
    const int16_t own = int16_t(-alphaBeta(gameBoard, gamePieces, sideToMove ^ 1, 0, gamePly + 1, first,
                                           -SCORE_INFINITE, SCORE_INFINITE, 1, 1));
    unmakeMove(gameBoard, gamePieces, first, sideToMove, 1, rootKey);
    std::copy(saved.begin(), saved.end(), ttTable);

    testing::internal::CaptureStdout();
    const RootIteration it = searchRootIteration(gameBoard, gamePieces, sideToMove, 1, lastMove, list, count, first);
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(searchAborted);
    int raisedBefore = 0;
    for (int j = 0; j < at; j++) raisedBefore += moveScore(list[j]) > own;
    ASSERT_GT(raisedBefore, 0) << "an earlier entry should beat the first move";
    EXPECT_GT(it.best, own);
    EXPECT_EQ(moveScore(list[at]), own);
}

// The search never goes more than MAX_SEARCH_PLY beyond the game position:
// a node there is scored by quiescence and writes no history entry.
TEST_F(Search, PlyLimitKeepsTheHistoryInside) {
    setUpFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    gamePly = GAME_PLY_LIMIT;
    const int ply = gamePly + MAX_SEARCH_PLY;
    ASSERT_LT(ply, HISTORY_CAPACITY);
    GameHistory[ply] = 12345;
    nodeBudget = 1e9;
    int16_t atLimit = alphaBeta(gameBoard, gamePieces, WHITE, 6, ply, 0, -SCORE_INFINITE, SCORE_INFINITE, 1, 1);
    EXPECT_EQ(atLimit, quiesce(gameBoard, gamePieces, WHITE, 0, ply, 0, -SCORE_INFINITE, SCORE_INFINITE, 1));
    EXPECT_EQ(GameHistory[ply], 12345u);
    // A deep search from the last game ply stays inside as well.
    lastMove = 0;
    npsEstimate = 1.0;
    moveTimeBudget = 2000000.0;
    search(MAX_ITERATION_DEPTH);
    EXPECT_EQ(GameHistory[ply], 12345u);
    gamePly = 0;
}

// A stop request ends a search that may be stopped at its next checkpoint,
// whatever its budget and depth, with the move of the last finished
// iteration, or the first move of the list before one has finished.
TEST_F(Search, StopRequestEndsAStoppableSearch) {
    setUpFen("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8");
    searchStoppable = true;
    // Asked before the search begins: it ends at the first checkpoint (a
    // search that did not read the request would finish depth 8).
    requestStop();
    Move m = search(8);
    EXPECT_TRUE(searchAborted);
    EXPECT_LE(nodeCount, CLOCK_CHECK_NODES);
    EXPECT_NE(findMove(textOf(m)), 0u);
    // Asked from another thread while the search runs (the way a front end
    // reading its input does); the bound is generous, the search itself
    // would run for many minutes (a deadline far behind the bound ends it if
    // the request goes unheard).
    clearStopRequest();
    ttResize();
    moveTimeLimitMs = 60000;
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        requestStop();
    });
    const auto start = std::chrono::steady_clock::now();
    std::string output;
    m = search(MAX_ITERATION_DEPTH, &output);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    stopper.join();
    EXPECT_TRUE(searchAborted);
    EXPECT_LT(seconds, 30.0);
    EXPECT_NE(output.find(" " + textOf(m) + "\n"), std::string::npos) << output;
    clearStopRequest();
    searchStoppable = false;
}

// The console engine's searches have no checkpoints: a stop request is never
// read, and the search is exactly the one without it.
TEST_F(Search, WithoutCheckpointsAStopRequestIsNotRead) {
    setUpFen("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8");
    const Move plain = search(6);
    const uint32_t plainNodes = nodeCount;
    ASSERT_GT(plainNodes, 10 * CLOCK_CHECK_NODES);
    ttResize();
    requestStop();
    const Move asked = search(6);
    clearStopRequest();
    EXPECT_FALSE(searchAborted);
    EXPECT_EQ(asked, plain);
    EXPECT_EQ(nodeCount, plainNodes);
}

// A clock given to a running search (a ponder search whose move has come)
// counts its budget and its deadline from then on, but the search's time and
// speed stay those of all its nodes: the next search plans with the speed
// the engine really has.
bool clockGiven = false;
void giveClockOnce() {
    if (clockGiven) return;
    clockGiven = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // thinking on the opponent's time
    restartSearchClock(0.05, 1000);
}

TEST_F(Search, AClockGivenLaterKeepsTheSearchsOwnTimeAndSpeed) {
    setUpFen("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8");
    searchStoppable = true;
    checkpointListener = giveClockOnce;
    clockGiven = false;
    moveTimeBudget = 1e6;  // without end until the clock comes
    const auto start = std::chrono::steady_clock::now();
    search(MAX_ITERATION_DEPTH);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    checkpointListener = [] {};
    searchStoppable = false;
    ASSERT_TRUE(clockGiven);
    EXPECT_LT(seconds, 30.0);  // the budget given later ended it
    EXPECT_GE(elapsedSeconds, 0.15);  // the time before the clock came counts
    EXPECT_NEAR(npsEstimate, nodeCount / elapsedSeconds, 1.0);
}

// What the search tells its report, and that it prints nothing itself.
struct RecordedReport {
    int started = 0, ended = 0;
    std::vector<SearchLine> lines;
};
RecordedReport recorded;

const SearchReport RecordingReport = {[] { recorded.started++; },
                                      [](const SearchLine& line) { recorded.lines.push_back(line); },
                                      [] { recorded.ended++; }};

TEST_F(Search, ReportsEveryIterationAndPrintsNothingItself) {
    setUpFen("2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1");
    const SearchReport* installed = searchReport;
    searchReport = &RecordingReport;
    recorded = RecordedReport{};
    std::string output;
    const Move m = search(5, &output);
    searchReport = installed;
    EXPECT_EQ(output, "");
    EXPECT_EQ(recorded.started, 1);
    EXPECT_EQ(recorded.ended, 1);
    int depth = 0;
    uint32_t nodes = 0;
    for (const SearchLine& line : recorded.lines) {
        EXPECT_GE(line.nodes, nodes);
        EXPECT_LE(line.nodes, nodeCount);
        nodes = line.nodes;
        // A fail-high belongs to the iteration under way; a finished one comes once, in order.
        if (line.failHigh) {
            EXPECT_EQ(line.depth, depth + 1);
        } else {
            EXPECT_EQ(line.depth, ++depth);
        }
    }
    EXPECT_EQ(depth, 5);
    ASSERT_FALSE(recorded.lines.empty());
    EXPECT_FALSE(recorded.lines.back().failHigh);
    EXPECT_TRUE(sameMove(recorded.lines.back().move, m));
    EXPECT_EQ(recorded.lines.back().score, lastScore);
}

}  // namespace

namespace {

// The node counter is 32-bit: every budget must be one it can reach.
TEST(NodeBudget, EveryTimeBudgetEndsTheSearch) {
    struct Case {
        double seconds, nodesPerSecond;
    };
    // Budgets that fit are the plain product; 1800 s (level 1 30 0) at 3 M nodes
    // per second and absurd values are held where the counter still reaches.
    const Case fitting[] = {{0.0, 1.5e6}, {7.0, 1595079.0}, {1000.0, 4.29e6}, {1e6, 1e5 * 1e-5}};
    for (const Case& c : fitting) EXPECT_EQ(nodeBudgetFor(c.seconds, c.nodesPerSecond), c.seconds * c.nodesPerSecond);
    const Case tooLong[] = {{1800.0, 3e6}, {1e6, 1e5}, {1e300, 1e300}};
    const uint32_t savedCount = nodeCount;
    const double savedBudget = nodeBudget;
    for (const Case& c : tooLong) {
        nodeBudget = nodeBudgetFor(c.seconds, c.nodesPerSecond);
        EXPECT_LE(nodeBudget, double(UINT32_MAX)) << c.seconds;
        nodeCount = UINT32_MAX - 1;
        searchAborted = 0;
        EXPECT_FALSE(budgetSpent()) << c.seconds;  // the last node below the limit is still searched
        nodeCount = UINT32_MAX;
        EXPECT_TRUE(budgetSpent()) << c.seconds;
    }
    nodeCount = savedCount;
    nodeBudget = savedBudget;
    searchAborted = 0;
}

}  // namespace
