#include <algorithm>

#include "board/makemove.h"
#include "board/movegen.h"
#include "book/polyglot.h"
#include "eval/network/embedded.h"
#include "eval/evaluate.h"
#include "search/ordering.h"
#include "search/evaluation.h"
#include "search/profile.h"
#include "search/pruning.h"
#include "search/pv.h"
#include "search/report.h"
#include "search/search.h"
#include "search/threads.h"
#include "search/timeplan.h"
#include "search/tt.h"

namespace {

void measureElapsed() {
    searchEndMs = clockMs();
    elapsedSeconds = (searchEndMs - searchStartMs) / 1000.0;
}

// Measures the time taken and hands the line to the front end's report.
void reportLine(int depth, int score, Move move, bool failHigh, const Move* line = nullptr, int lineLength = 0,
                int multipv = 0) {
    measureElapsed();
    searchReport->lineFound(SearchLine{depth, score, move, failHigh, searchNodeTotal(), elapsedSeconds, line,
                                       lineLength, multipv, searchSelDepth});
}

bool listed(const Move* list, int count, Move m) {
    for (int i = 0; i < count; i++)
        if (sameMove(list[i], m)) return true;
    return false;
}

// Keeps the moves the front end named, when it named any that are legal;
// the front end has judged them by the laws of chess, so a named move the
// generator leaves out (a castling whose rook stands attacked, say) is
// searched as well.
int keepSearchMoves(Move* list, int count) {
    Move named[MAX_MOVES];
    int kept = 0;
    for (int i = 0; i < count; i++)
        if (listed(searchMovesOnly, searchMovesCount, list[i])) named[kept++] = list[i];
    for (int j = 0; j < searchMovesCount && kept < MAX_MOVES; j++)
        if (!listed(named, kept, searchMovesOnly[j])) named[kept++] = searchMovesOnly[j] & MOVE_BODY_MASK;
    for (int i = 0; i < kept; i++) list[i] = named[i];
    return kept ? kept : count;
}

}  // namespace

template <class Search>
RootIteration searchRootIteration(uint64_t* board, uint64_t* pieces, int side, int depth, Move previousMove, Move* list,
                                  int count, Move first) {
    const uint64_t rootKey = board[BOARD_KEY];
    RootIteration it;
    // Only the main search says where it stands.
    constexpr bool reports = Search::IS_MAIN;
    if (reports) searchProgress = {depth, 0, count, first};
    makeMove(board, pieces, first, side, 1, previousMove);
    int16_t s = int16_t(-alphaBeta<Search>(board, pieces, side ^ 1, depth - 1, gamePly + 1, first, -SCORE_INFINITE,
                                           SCORE_INFINITE, 1, 1));
    unmakeMove(board, pieces, first, side, 1, rootKey);
    bool openWindow = s <= -SCORE_INFINITE;
    it.best = openWindow ? int16_t(-SCORE_INFINITE) : s;
    it.bestMove = first;
    it.settled = false;
    if (threadAborted<Search>()) return it;
    it.settled = true;

    // The first move's entry keeps the score of its own search, whatever an
    // earlier entry in the list has raised the best to by then.
    const int16_t firstScore = it.best;
    int16_t& best = it.best;
    if (reports) searchProgress.movesSearched = 1;
    for (int j = 0; j < count; j++) {
        const Move m = list[j];
        if (sameMove(m, first)) {
            list[j] = setMoveScore(m, firstScore);
            continue;
        }
        if (reports) searchProgress.move = m;
        makeMove(board, pieces, m, side, 1, previousMove);
        int16_t v;
        if (openWindow) {
            v = int16_t(-alphaBeta<Search>(board, pieces, side ^ 1, depth - 1, gamePly + 1, m, -SCORE_INFINITE,
                                           int16_t(-best), 1, 1));
        } else {
            v = int16_t(-alphaBeta<Search>(board, pieces, side ^ 1, depth - 1, gamePly + 1, m, int16_t(-best - 1),
                                           int16_t(-best), 1, 1));
            // An aborted search returns 0, which says nothing about the move:
            // it is neither announced nor searched again.
            if (v > best && !threadAborted<Search>()) {
                openWindow = true;
                if (reports) reportLine(depth, best, m, true);
                v = int16_t(-alphaBeta<Search>(board, pieces, side ^ 1, depth - 1, gamePly + 1, m, -SCORE_INFINITE,
                                               int16_t(-best), 1, 1));
            }
        }
        unmakeMove(board, pieces, m, side, 1, rootKey);
        if (reports) searchProgress.movesSearched++;
        if (threadAborted<Search>()) break;
        if (v > best) {
            best = v;
            openWindow = false;
            list[j] = setMoveScore(m, v);
            it.bestMove = list[j];
        } else {
            // Less the list index, so equal results keep their search order.
            list[j] = setMoveScore(m, v - j);
        }
    }
    return it;
}

#define INSTANTIATE(Search) \
    template RootIteration searchRootIteration<Search>(uint64_t*, uint64_t*, int, int, Move, Move*, int, Move);
FOR_EACH_SEARCHER(INSTANTIATE)

PrincipalVariation mainVariation;

namespace {

// One pass of the strong profile's root over the window: the first move
// with the whole window, every other against alpha first and again with the
// window where it beats it, until one reaches beta. The list's entries earn
// their scores as in the classic root. The thread's line at distance 0 is
// the best move's.
template <class Search>
RootIteration strongRootPass(uint64_t* board, uint64_t* pieces, int side, int depth, Move previousMove, Move* list,
                             int count, Move first, int alpha, int beta, const Move* skip = nullptr,
                             int skipCount = 0) {
    const uint64_t rootKey = board[BOARD_KEY];
    PrincipalVariation& pv = threadVariation<Search>();
    constexpr bool reports = Search::IS_MAIN;
    if (reports) searchProgress = {depth, 0, count, first};
    RootIteration it = {int16_t(-SCORE_INFINITE), first, false};
    int searched = 0;
    for (int j = -1; j < count; j++) {
        // The first move, then the list without it.
        int entry = j;
        if (j < 0) {
            for (entry = 0; entry < count && !sameMove(list[entry], first); entry++) continue;
        } else if (sameMove(list[j], first)) {
            continue;
        }
        const Move m = j < 0 ? first : list[j];
        if (skipCount && listed(skip, skipCount, m)) continue;
        if (reports) searchProgress.move = m;
        constexpr bool weighsMoves = Search::IS_MAIN && Search::PLANS_TIME;
        uint32_t nodesBefore = 0;
        if constexpr (weighsMoves) nodesBefore = nodeCount;
        makeMove(board, pieces, m, side, 1, previousMove);
        pv.length[1] = 0;
        int16_t v;
        if (searched == 0) {
            v = int16_t(-alphaBeta<Search>(board, pieces, side ^ 1, depth - 1, gamePly + 1, m, int16_t(-beta),
                                           int16_t(-alpha), 1, 1));
        } else {
            v = int16_t(-alphaBeta<Search>(board, pieces, side ^ 1, depth - 1, gamePly + 1, m, int16_t(-alpha - 1),
                                           int16_t(-alpha), 1, 1));
            if (v > alpha && !threadAborted<Search>()) {
                // With several lines only whole iterations are told: a front end
                // would take a move's lower bound for the first line.
                if (reports && searchLines == 1) reportLine(depth, alpha, m, true);
                pv.length[1] = 0;
                v = int16_t(-alphaBeta<Search>(board, pieces, side ^ 1, depth - 1, gamePly + 1, m, int16_t(-beta),
                                               int16_t(-alpha), 1, 1));
            }
        }
        unmakeMove(board, pieces, m, side, 1, rootKey);
        if (reports) searchProgress.movesSearched++;
        // What each root move cost the main search, for its time plan.
        if (weighsMoves && entry < count) rootMoveNodes[entry] += nodeCount - nodesBefore;
        if (threadAborted<Search>()) break;
        searched++;
        if (v > it.best) it.best = v;
        if (v > alpha) {
            alpha = v;
            it.bestMove = m;
            it.settled = true;
            extendLine(pv, 0, m);
            if (entry < count) list[entry] = setMoveScore(m, v);
        } else if (entry < count) {
            // Less the list index, so equal results keep their search order.
            list[entry] = setMoveScore(m, v - (entry + 1));
        }
        if (v >= beta) break;
    }
    return it;
}

}  // namespace

template <class Search>
RootIteration strongRootIteration(uint64_t* board, uint64_t* pieces, int side, int depth, Move previousMove, Move* list,
                                  int count, Move first, int guess) {
    int alpha = -SCORE_INFINITE, beta = SCORE_INFINITE, delta = ASPIRATION_WINDOW;
    if constexpr (Search::ASPIRES)
        if (depth >= ASPIRATION_DEPTH && guess > -MATE_SCORE_FLOOR && guess < MATE_SCORE_FLOOR) {
            alpha = guess - delta > -SCORE_INFINITE ? guess - delta : -SCORE_INFINITE;
            beta = guess + delta < SCORE_INFINITE ? guess + delta : SCORE_INFINITE;
        }
    RootIteration settled = {int16_t(-SCORE_INFINITE), first, false};
    for (;;) {
        RootIteration it =
            strongRootPass<Search>(board, pieces, side, depth, previousMove, list, count, first, alpha, beta);
        if (it.settled && it.best > alpha && it.best < beta) return it;
        if (it.settled) settled = it;
        if (threadAborted<Search>()) return settled;
        delta *= 2;
        if (it.best <= alpha) {
            alpha = alpha - delta > -SCORE_INFINITE ? alpha - delta : -SCORE_INFINITE;
        } else {
            beta = beta + delta < SCORE_INFINITE ? beta + delta : SCORE_INFINITE;
            first = it.bestMove;
        }
        if (alpha == -SCORE_INFINITE && beta == SCORE_INFINITE && it.best <= -SCORE_INFINITE) return it;
    }
}

namespace {

// The lines of the last finished iteration with several lines (the main search's).
FoundLine foundLines[MAX_SEARCH_LINES];
int finishedLines = 0;
int finishedLinesDepth = 0;

}  // namespace

template <class Search>
int strongLinesIteration(uint64_t* board, uint64_t* pieces, int side, int depth, Move previousMove, Move* list,
                         int count, Move first, int guess, RootIteration* best, FoundLine* lines) {
    const int wanted = searchLines < count ? searchLines : count;
    const PrincipalVariation& pv = threadVariation<Search>();
    Move taken[MAX_SEARCH_LINES];
    int found = 0;
    for (; found < wanted; found++) {
        RootIteration it;
        if (found == 0) {
            it = strongRootIteration<Search>(board, pieces, side, depth, previousMove, list, count, first, guess);
            *best = it;
        } else {
            // The first move of the pass: the best of the rest, in the list's order.
            Move start = 0;
            for (int i = 0; i < count && !start; i++)
                if (!listed(taken, found, list[i])) start = list[i];
            it = strongRootPass<Search>(board, pieces, side, depth, previousMove, list, count, start, -SCORE_INFINITE,
                                        SCORE_INFINITE, taken, found);
        }
        if (threadAborted<Search>() || !it.settled) break;
        FoundLine& f = lines[found];
        f.move = it.bestMove;
        f.score = it.best;
        f.length = pv.length[0];
        for (int i = 0; i < f.length; i++) f.line[i] = pv.line[0][i];
        taken[found] = it.bestMove;
    }
    // A later line's search may find more than an earlier one did (the
    // table and the pruning see each pass anew): the lines are told best
    // first by the scores they show, and the first of them is the move.
    std::stable_sort(lines, lines + found, [](const FoundLine& a, const FoundLine& b) { return a.score > b.score; });
    if (found > 0) {
        best->bestMove = lines[0].move;
        best->best = lines[0].score;
    }
    return found;
}

#define INSTANTIATE_STRONG(Search) \
    template RootIteration strongRootIteration<Search>(uint64_t*, uint64_t*, int, int, Move, Move*, int, Move, int);
INSTANTIATE_STRONG(SoleStrong)
INSTANTIATE_STRONG(LeadStrong)
INSTANTIATE_STRONG(HelperStrong)
#define INSTANTIATE_LINES(Search)                                                                                 \
    template int strongLinesIteration<Search>(uint64_t*, uint64_t*, int, int, Move, Move*, int, Move, int, \
                                              RootIteration*, FoundLine*);
INSTANTIATE_LINES(SoleStrong)
INSTANTIATE_LINES(LeadStrong)
INSTANTIATE_LINES(HelperStrong)

namespace {

// The iterations of the main search from depth 1, with or without helpers;
// with helpers, the deepest finished iteration of any thread counts.
struct Deepening {
    Move result;
    int16_t best;
};

template <class Search>
Deepening deepen(uint64_t* board, uint64_t* pieces, int side, int maxDepth, Move previousMove, Move* list, int count,
                 Move first) {
    Deepening d = {first, int16_t(-SCORE_INFINITE)};
    TimePlan plan;
    HelperResult deeper;
    // Several lines are told together, each iteration's best first; the move
    // played is then the first line's of the last iteration told.
    const bool severalLines = Search::STRONG && searchLines > 1;
    // The lines of a finished iteration, its best first, told as the search's.
    auto reportLines = [&](int depth, const FoundLine* lines, int lineCount) {
        if (severalLines) {
            for (int k = 0; k < lineCount; k++) foundLines[k] = lines[k];
            finishedLines = lineCount;
            finishedLinesDepth = depth;
        }
        // One count and one time for all the lines of a depth: the helpers count on meanwhile.
        measureElapsed();
        const uint64_t nodes = searchNodeTotal();
        for (int k = 0; k < lineCount; k++)
            searchReport->lineFound(SearchLine{depth, lines[k].score, lines[k].move, false, nodes, elapsedSeconds,
                                               lines[k].line, lines[k].length, severalLines ? k + 1 : 0,
                                               searchSelDepth});
    };
    // A helper's finished iteration stands for the main search's, which goes
    // on from its depth and its move, and with the lines it found.
    FoundLine helperLines[MAX_SEARCH_LINES];
    // The main search's own, until its iteration has finished.
    FoundLine iterationLines[MAX_SEARCH_LINES];
    auto takeDeeper = [&](int& depth) {
        depth = deeper.depth;
        d = {deeper.move, deeper.score};
        if (deeper.lineCount > 0)
            reportLines(depth, helperLines, deeper.lineCount);
        else
            reportLine(depth, d.best, d.result, false);
        first = d.result;
    };
    for (int depth = 1; depth <= maxDepth; depth++) {
        // Do not begin an iteration expected to overrun: it costs at least
        // twice what the search has taken so far.
        if (!iterationFits()) break;
        if constexpr (Search::SHARES_TABLE) beginLeadIteration(depth);
        if constexpr (Search::PLANS_TIME) clearRootMoveNodes(count);
        RootIteration it = {int16_t(-SCORE_INFINITE), first, false};
        int lines = 1;
        if constexpr (Search::STRONG) {
            if (severalLines)
                lines = strongLinesIteration<Search>(board, pieces, side, depth, previousMove, list, count, first,
                                                     d.best, &it, iterationLines);
            else
                it = strongRootIteration<Search>(board, pieces, side, depth, previousMove, list, count, first, d.best);
        } else {
            it = searchRootIteration<Search>(board, pieces, side, depth, previousMove, list, count, first);
        }
        if (Search::SHARES_TABLE && leadAbandoned && deeperHelperResult(depth - 1, &deeper, helperLines)) {
            // A helper has finished this depth or a deeper one first.
            leadAbandoned = 0;
            takeDeeper(depth);
            firstIterationFinished();
            if (searchAborted) break;
            continue;
        }
        if (searchAborted) {
            // A cut-off anywhere in the iteration keeps the last finished
            // one's move (and, in the classic profile, the score it was
            // holding); a profile that plays the settled move takes the best
            // this iteration has found, once its first move has been searched
            // (with several lines, the last iteration told: the front end
            // shows its first line as the engine's choice).
            if (!Search::PLAYS_SETTLED_MOVE)
                d.best = it.best;
            else if (it.settled && !severalLines)
                d = {it.bestMove, it.best};
            break;
        }
        d = {it.bestMove, it.best};
        double bestShare = 1.0;
        if constexpr (Search::PLANS_TIME) bestShare = bestMoveShare(list, count, it.bestMove);
        sortMoves(list, count);
        if constexpr (Search::STRONG) {
            if (severalLines)
                reportLines(depth, iterationLines, lines);
            else
                reportLine(depth, d.best, it.bestMove, false, mainVariation.line[0], mainVariation.length[0]);
        } else {
            reportLine(depth, d.best, it.bestMove, false);
        }
        first = it.bestMove;
        firstIterationFinished();
        if constexpr (Search::PLANS_TIME) planTime(plan, depth, d.result, d.best, bestShare);
        // A mate search ends as soon as it has found a mate short enough.
        if (mateSearchMoves && mateMoves(d.best) > 0 && mateMoves(d.best) <= mateSearchMoves) break;
        // A helper a ply ahead may have finished a deeper iteration meanwhile.
        if (Search::SHARES_TABLE && deeperHelperResult(depth, &deeper, helperLines)) takeDeeper(depth);
    }
    return d;
}

}  // namespace

namespace {

// The search of the profile the front end has chosen, on one thread or beside helpers.
template <class Profile>
Deepening deepenAs(uint64_t* board, uint64_t* pieces, int side, int maxDepth, Move previousMove, Move* list, int count,
                   Move first) {
    if constexpr (Profile::STRONG) refreshOrdering(mainOrdering);
    if constexpr (Profile::NETWORK_EVALUATION) {
        // Programs that search without the engine's start-up (tools, tests) get the carried network here.
        startNetwork();
        refreshAccumulators(mainAccumulators, board);
    }
    if (searchThreads == 1)
        return deepen<Searcher<SoleThread, Profile>>(board, pieces, side, maxDepth, previousMove, list, count, first);
    // The main search's move is the one played; the helpers reach it through
    // the table and through the deeper iterations it takes over.
    startHelpers<Profile>(board, pieces, side, maxDepth, previousMove, list, count, first);
    const Deepening d =
        deepen<Searcher<LeadThread, Profile>>(board, pieces, side, maxDepth, previousMove, list, count, first);
    stopHelpers();
    return d;
}

}  // namespace

int lastSearchLines(Move* moves, int* scores, int max) {
    int n = 0;
    for (; n < finishedLines && n < max; n++) moves[n] = foundLines[n].move, scores[n] = foundLines[n].score;
    return n;
}

void reportChosenLine(int k) {
    if (k < 0 || k >= finishedLines) return;
    const FoundLine& f = foundLines[k];
    searchReport->lineFound(SearchLine{finishedLinesDepth, f.score, f.move, false, searchNodeTotal(), elapsedSeconds,
                                       f.line, f.length, 0, searchSelDepth});
}

Move rootSearch(uint64_t* board, uint64_t* pieces, int side, int maxDepth, Move previousMove) {
    const uint64_t rootKey = board[BOARD_KEY];
    finishedLines = 0;
    nodeCount = 0;
    searchSelDepth = 0;
    resetHelpers();
    searchStartMs = clockMs();
    // When the clock decides, only a node limit counts nodes.
    nodeBudget = clockDecides ? MAX_NODE_BUDGET : nodeBudgetFor(moveTimeBudget, npsEstimate);
    // A node limit counts the nodes of all threads, which search at about
    // the same speed: the main search, which alone ends the search, takes its share.
    const double nodeShare = searchThreads > 1 ? nodeLimit / searchThreads : nodeLimit;
    if (nodeShare > 0 && nodeShare < nodeBudget) nodeBudget = nodeShare;
    elapsedSeconds = 0.0;
    searchAborted = 0;
    // The limit the clock set holds for this search only.
    const int timeLimitMs = moveTimeLimitMs;
    moveTimeLimitMs = NO_TIME_LIMIT;
    GameHistory[gamePly] = rootKey;

    Move list[MAX_MOVES];
    int count = searchProfile == STRONG_SEARCH && StrongProfile::UNDERPROMOTES
                    ? generateLawfulMoves(board, pieces, list, side, previousMove)
                    : generateMoves(board, pieces, list, side, previousMove);
    if (searchMovesCount) count = keepSearchMoves(list, count);
    if (count == 0) return 0;

    if (bookEnabled && gamePly <= BOOK_MAX_PLY) {
        const Move bookMove = probeBook(board, pieces, side, previousMove);
        // A book move is played only when it is one of the legal moves;
        // the generated word is returned, identical in every field that names the move.
        for (int i = 0; bookMove && i < count; i++)
            if (sameMove(list[i], bookMove)) return list[i];
    }

    Move first = list[0];
    if (const TTEntry* entry = ttLookup(rootKey))
        if (entry->bound != BOUND_UPPER && entry->move) first = entry->move;
    // The table's move may be one the front end has left out.
    if (searchMovesCount && !listed(list, count, first)) first = list[0];

    searchReport->searchStarted();
    searchPlansTime = searchProfile == STRONG_SEARCH && StrongProfile::PLANS_TIME;
    armCheckpoints(timeLimitMs);

    if (maxDepth > MAX_ITERATION_DEPTH) maxDepth = MAX_ITERATION_DEPTH;
    const Deepening d =
        searchProfile == CLASSIC_SEARCH
            ? deepenAs<ClassicProfile>(board, pieces, side, maxDepth, previousMove, list, count, first)
        : searchProfile == CLASSIC_FRONT_END_SEARCH
            ? deepenAs<ClassicFrontEndProfile>(board, pieces, side, maxDepth, previousMove, list, count, first)
            : deepenAs<StrongProfile>(board, pieces, side, maxDepth, previousMove, list, count, first);

    measureElapsed();
    disarmCheckpoints();
    const double speed = elapsedSeconds > 0 ? nodeCount / elapsedSeconds : 0.0;
    npsEstimate = speed != 0.0 ? speed : measuredNps;
    searchReport->searchEnded();
    lastScore = d.best;
    return d.result;
}
