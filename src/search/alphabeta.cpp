#include "board/makemove.h"
#include "board/movegen.h"
#include "board/zobrist.h"
#include "eval/evaluate.h"
#include "search/evaluation.h"
#include "search/ordering.h"
#include "search/profile.h"
#include "search/pruning.h"
#include "search/pv.h"
#include "search/search.h"
#include "search/tt.h"

namespace {

// Per-node state shared by the table move, the captures and the quiet moves.
struct Node {
    uint64_t* board;
    uint64_t* pieces;
    int side, depth, ply, countNodes, allowNull;
    Move previousMove;
    uint64_t key, score;
    int16_t alpha, beta;
    int legal = 0;
    bool exact = false, fullWindow = true;
    Move best = 0;
    uint64_t suspects = ~0ull;  // pieces whose moves may expose the king (moveSuspects)
};

template <class Search>
int16_t searchChild(Node& n, Move m, int alpha, int beta) {
    return int16_t(-alphaBeta<Search>(n.board, n.pieces, n.side ^ 1, n.depth - 1, n.ply + 1, m, int16_t(-beta), int16_t(-alpha),
                              n.countNodes, n.allowNull));
}

// Searches one made, legal move. Returns true at a cut-off, leaving its score in cutScore.
template <class Search>
bool searchMove(Node& n, Move m, int16_t& cutScore) {
    int16_t v;
    if (n.fullWindow) {
        v = searchChild<Search>(n, m, n.alpha, n.beta);
    } else {
        v = searchChild<Search>(n, m, n.alpha, n.alpha + 1);
        if (v > n.alpha) {
            n.fullWindow = true;
            v = searchChild<Search>(n, m, n.alpha, n.beta);
        }
    }
    takeBackMove(n.board, n.pieces, m, n.side, n.key, n.score);
    if (v >= n.beta) {
        threadStore<Search>(n.key, m, scoreToTable<Search>(v, n.ply - gamePly), BOUND_LOWER, n.depth, n.ply);
        cutScore = v;
        return true;
    }
    if (v > n.alpha) {
        n.alpha = v;
        n.best = m;
        n.exact = true;
        n.fullWindow = false;
    }
    return false;
}

// The staged moves: each is made and dropped when it leaves the king attacked.
template <class Search>
bool searchList(Node& n, const Move* list, int count, Move tableMove, int16_t& cutScore) {
    for (int i = 0; i < count; i++) {
        const Move m = list[i];
        if (sameMove(m, tableMove)) continue;
        makeMove(n.board, n.pieces, m, n.side, 1, n.previousMove);
        if (exposesKing(n.board, n.side, n.suspects, m)) {
            takeBackMove(n.board, n.pieces, m, n.side, n.key, n.score);
            continue;
        }
        n.legal++;
        if (searchMove<Search>(n, m, cutScore)) return true;
    }
    return false;
}

template <class Search>
bool isRepetition(uint64_t key, int ply) {
    uint64_t* const history = threadHistory<Search>();
    history[ply] = key;
    int seen = 0;
    for (int i = ply; i >= 0; i -= 2)
        if (history[i] == key) {
            if (++seen == 3) return true;
            // Once within the search is enough: the side that could avoid it
            // would have, so the line is as good as a draw.
            if constexpr (Search::SHORT_REPETITIONS)
                if (seen == 2 && i >= gamePly) return true;
        }
    return false;
}

// ---------------------------------------------------------------------------
// The strong profile's node (search/profile.h): the table's move, captures
// that hold, quiet moves (killers, then by history), the promotions to other
// pieces than the queen, losing captures; moves
// late in that order searched with fewer plies first, futile ones near the
// leaves not at all.

// Quiet moves a node remembers trying, for the history of the one that cuts off.
constexpr int TRIED_QUIETS = 64;
// Room for the knight, rook and bishop promotions of a node: eight pawns
// on the rank before the last, each with a step and two captures, at most.
constexpr int MAX_UNDERPROMOTIONS = 8 * 3 * 3;

inline int16_t sideScore(int side, int whiteScore) {
    const int16_t s = int16_t(whiteScore);
    return side == WHITE ? s : int16_t(-s);
}

struct StrongNode {
    uint64_t* board;
    uint64_t* pieces;
    int side, depth, ply, distance, countNodes, allowNull;
    Move previousMove;
    uint64_t key, score;
    int16_t alpha, beta;
    int staticEval;
    bool pvNode, check;
    uint64_t suspects = ~0ull;
    int legal = 0;
    bool exact = false;
    Move best = 0;
    Move* tried = nullptr;  // the quiet moves searched so far, TRIED_QUIETS at most
    int triedCount = 0;
    Move* deferred = nullptr;  // moves another thread was searching, for the end (threads only)
    int deferredCount = 0;
};

template <class Search>
int16_t searchStrongChild(StrongNode& n, Move m, int depth, int alpha, int beta) {
    // The child's line starts empty; a child in quiescence keeps none.
    threadVariation<Search>().length[n.distance + 1 < PV_PLIES ? n.distance + 1 : PV_PLIES] = 0;
    return int16_t(-alphaBeta<Search>(n.board, n.pieces, n.side ^ 1, depth, n.ply + 1, m, int16_t(-beta),
                                      int16_t(-alpha), n.countNodes, n.allowNull));
}

// A made, legal move of the node: left out when futile, searched with fewer
// plies when late, and again in full where it beats alpha. Taken back here.
// True at a cut-off, its score then in cutScore.
template <class Search>
bool searchStrongMove(StrongNode& n, Move m, bool quiet, int16_t& cutScore) {
    const bool givesCheck = inCheck(n.board, n.side ^ 1);
    const bool first = n.legal == 1;
    const bool plain = quiet && !n.check && !givesCheck && !first;
    if constexpr (Search::PRUNES_FUTILE_MOVES) {
        if (plain && !n.pvNode && n.alpha > -MATE_SCORE_FLOOR) {
            const bool futile = n.depth <= FUTILITY_DEPTH && n.staticEval + FutilityMargin[n.depth] <= n.alpha;
            const bool late = n.depth <= LATE_MOVE_DEPTH && n.triedCount >= LateMoveCount[n.depth];
            if (futile || late) {
                takeBackMove(n.board, n.pieces, m, n.side, n.key, n.score);
                return false;
            }
        }
    }
    int reduction = 0;
    if constexpr (Search::REDUCES_LATE_MOVES) {
        const Move* killers = threadOrdering<Search>().killers[n.distance];
        if (plain && n.depth >= LMR_DEPTH && n.legal > 1 + n.pvNode && !sameMove(m, killers[0]) &&
            !sameMove(m, killers[1])) {
            const int d = n.depth < LMR_TABLE ? n.depth : LMR_TABLE - 1, k = n.legal < LMR_TABLE ? n.legal : LMR_TABLE - 1;
            reduction = LateMoveReduction.plies[d][k] - n.pvNode;
            if (reduction > n.depth - 2) reduction = n.depth - 2;
            if (reduction < 0) reduction = 0;
        }
    }
    int16_t v;
    if (first) {
        v = searchStrongChild<Search>(n, m, n.depth - 1, n.alpha, n.beta);
    } else {
        v = searchStrongChild<Search>(n, m, n.depth - 1 - reduction, n.alpha, n.alpha + 1);
        if (v > n.alpha && reduction) v = searchStrongChild<Search>(n, m, n.depth - 1, n.alpha, n.alpha + 1);
        if (v > n.alpha && v < n.beta) v = searchStrongChild<Search>(n, m, n.depth - 1, n.alpha, n.beta);
    }
    takeBackMove(n.board, n.pieces, m, n.side, n.key, n.score);
    if (threadAborted<Search>()) {
        cutScore = 0;
        return true;
    }
    if (v >= n.beta) {
        // On the main line too: a mate as short as can be meets a beta that
        // mate distance pruning has lowered to it, and is the node's score.
        if (n.pvNode) extendLine(threadVariation<Search>(), n.distance, m);
        threadStore<Search>(n.key, m, scoreToTable<Search>(v, n.distance), BOUND_LOWER, n.depth, n.ply);
        if constexpr (Search::ORDERS_QUIETS)
            if (quiet) rewardQuietMove(threadOrdering<Search>(), n.side, n.distance, n.depth, m, n.tried, n.triedCount);
        cutScore = v;
        return true;
    }
    if (quiet && n.triedCount < TRIED_QUIETS) n.tried[n.triedCount++] = m;
    if (v > n.alpha) {
        n.alpha = v;
        n.best = m;
        n.exact = true;
        if (n.pvNode) extendLine(threadVariation<Search>(), n.distance, m);
    }
    return false;
}

inline bool isQuiet(Move m) { return moveCaptured(m) == EMPTY && moveNewPiece(m) == movePiece(m); }

// The moves of a list in order, but the table's move; each made and dropped
// when it leaves the king attacked.
template <class Search>
bool searchStrongList(StrongNode& n, const Move* list, int count, Move tableMove, int16_t& cutScore) {
    for (int i = 0; i < count; i++) {
        const Move m = list[i];
        if (sameMove(m, tableMove)) continue;
        makeMove(n.board, n.pieces, m, n.side, 1, n.previousMove);
        if (exposesKing(n.board, n.side, n.suspects, m)) {
            takeBackMove(n.board, n.pieces, m, n.side, n.key, n.score);
            continue;
        }
        if constexpr (Search::SHARES_TABLE && Search::SHARES_WORK) {
            // Beside other threads: a move one of them is searching waits for the end.
            if (n.depth >= SHARED_WORK_DEPTH && n.legal > 0) {
                const uint64_t tag = busyTag(n.key, m);
                if (busyElsewhere(tag)) {
                    takeBackMove(n.board, n.pieces, m, n.side, n.key, n.score);
                    n.deferred[n.deferredCount++] = m;
                    continue;
                }
                markBusy(tag);
                n.legal++;
                const bool cut = searchStrongMove<Search>(n, m, isQuiet(m), cutScore);
                clearBusy(tag);
                if (cut) return true;
                continue;
            }
        }
        n.legal++;
        if (searchStrongMove<Search>(n, m, isQuiet(m), cutScore)) return true;
    }
    return false;
}

// The deferred moves, legal already, after all the others.
template <class Search>
bool searchDeferred(StrongNode& n, int16_t& cutScore) {
    for (int i = 0; i < n.deferredCount; i++) {
        const Move m = n.deferred[i];
        makeMove(n.board, n.pieces, m, n.side, 1, n.previousMove);
        n.legal++;
        if (searchStrongMove<Search>(n, m, isQuiet(m), cutScore)) return true;
    }
    return false;
}

// Whether the side has a piece besides pawns and king: without one, zugzwang
// is too likely for a null move to be trusted.
inline bool hasPieces(const uint64_t* board, int side) { return (board[side] & ~(board[PAWN] | board[KING])) != 0; }

template <class Search>
int16_t strongNode(uint64_t* board, uint64_t* pieces, int side, int depth, int ply, Move previousMove, int16_t alpha,
                   int16_t beta, int countNodes, int allowNull, uint64_t key, int check, bool pvNode) {
    const int distance = ply - gamePly;
    enterNode<Search>(ply, previousMove, side);
    if constexpr (Search::IS_MAIN)
        if (distance > searchSelDepth) searchSelDepth = distance;
    {
        // The fifty-move rule: a line that reaches its hundredth quiet ply is
        // a draw, unless that ply mates (then the search below finds the mate).
        int16_t* const quiet = threadOrdering<Search>().quietPlies;
        const int before = distance == 1 ? rootQuietPlies : quiet[distance - 1];
        const bool resets = previousMove && (movePiece(previousMove) == PAWN || moveCaptured(previousMove) != EMPTY);
        quiet[distance] = int16_t(resets ? 0 : before + 1);
        if (quiet[distance] >= DRAWN_QUIET_PLIES && !check) return 0;
    }
    if constexpr (Search::PRUNES_MATE_DISTANCE) {
        // No line from here can do better than mating at once, nor worse than being mated now.
        if (alpha < -MATE_SCORE + distance) alpha = int16_t(-MATE_SCORE + distance);
        if (beta > MATE_SCORE - distance - 1) beta = int16_t(MATE_SCORE - distance - 1);
        if (alpha >= beta) return alpha;
    }

    Move tableMove = 0;
    TTEntry copy;
    if (const TTEntry* entry = threadLookup<Search>(key, &copy)) {
        const int16_t stored = int16_t(scoreFromTable<Search>(entry->score, distance));
        if (entry->depth >= depth) {
            if constexpr (Search::BOUNDS_IN_TABLE) {
                // The main line takes no cut-off from the table: its line and its score stay its own.
                if (!pvNode) {
                    if (entry->bound == BOUND_EXACT) return stored;
                    if (entry->bound == BOUND_LOWER && stored >= beta) return stored;
                    if (entry->bound == BOUND_UPPER && stored <= alpha) return stored;
                }
            } else {
                if (entry->bound != BOUND_UPPER && stored > alpha) alpha = stored;
                if (entry->bound != BOUND_LOWER && stored < beta) beta = stored;
                if (alpha >= beta) return alpha;
            }
        }
        if (entry->bound != BOUND_UPPER || Search::BOUNDS_IN_TABLE) tableMove = entry->move;
    }

    StrongNode n{board, pieces, side, depth, ply, distance, countNodes, allowNull, previousMove, key, board[BOARD_SCORE],
                 alpha, beta, 0, pvNode, check != 0};
    n.staticEval = check ? -SCORE_INFINITE : sideScore(side, evaluateFor<Search>(board, pieces, side, 0, ply));
    Move tried[TRIED_QUIETS];
    n.tried = tried;
    Move deferred[Search::SHARES_TABLE && Search::SHARES_WORK ? MAX_MOVES : 1];
    n.deferred = deferred;

    if constexpr (Search::PRUNES_FUTILE_MOVES) {
        // So far above beta this near the leaves: the opponent will not let it come to this.
        if (!pvNode && !check && depth <= REVERSE_FUTILITY_DEPTH && beta > -MATE_SCORE_FLOOR && beta < MATE_SCORE_FLOOR &&
            n.staticEval - REVERSE_FUTILITY_MARGIN * depth >= beta)
            return int16_t(n.staticEval);
    }

    // Null move: give the opponent a free move; if a shallower search still
    // fails high the node is very likely a cut-off.
    if constexpr (Search::ADAPTS_NULL_MOVE) {
        if (previousMove && allowNull && !pvNode && depth >= 2 && !check && n.staticEval >= beta &&
            beta < NULL_MOVE_BETA_LIMIT && hasPieces(board, side)) {
            int surplus = (n.staticEval - beta) / NULL_SURPLUS_UNIT;
            if (surplus > NULL_SURPLUS_MOST) surplus = NULL_SURPLUS_MOST;
            const int reduction = NULL_BASE_REDUCTION + depth / NULL_DEPTH_DIVISOR + surplus;
            toggleSideKey(board);
            int16_t v = int16_t(-alphaBeta<Search>(board, pieces, side ^ 1, depth - 1 - reduction, ply + 1, 0,
                                                   int16_t(-beta), int16_t(-beta + 1), countNodes, 1));
            toggleSideKey(board);
            if (v >= beta) {
                if (v >= MATE_SCORE_FLOOR) v = beta;  // a mate the null move found is no mate
                if (depth < NULL_VERIFY_DEPTH) return v;
                const int16_t w = alphaBeta<Search>(board, pieces, side, depth - 1 - reduction, ply, previousMove,
                                                    int16_t(beta - 1), beta, countNodes, 0);
                if (w >= beta) return v;
            }
        }
    } else {
        if (previousMove && allowNull && !pvNode && depth > 2 && !check && popCount(board[WHITE]) > 2 &&
            popCount(board[BLACK]) > 2 && beta < NULL_MOVE_BETA_LIMIT && !inCheck(board, side ^ 1)) {
            const int reduction = depth > 6 ? 4 : 3;
            toggleSideKey(board);
            int16_t v = int16_t(-alphaBeta<Search>(board, pieces, side ^ 1,
                                                   depth - reduction - 1 > 1 ? depth - reduction - 1 : 1, ply + 1, 0,
                                                   int16_t(-beta), int16_t(-beta + 1), countNodes, 1));
            toggleSideKey(board);
            if (v >= beta) {
                int16_t w = alphaBeta<Search>(board, pieces, side, depth - 6 > 1 ? depth - 6 : 1, ply, previousMove,
                                              alpha, beta, countNodes, 0);
                if (w >= beta) return w;
            }
        }
    }

    if constexpr (Search::REDUCES_WITHOUT_TABLE_MOVE) {
        // A node the table knows nothing of is likely less important than its
        // depth says: a ply less (and no shallow search to find a first move,
        // whose nodes would go uncounted).
        if (!tableMove && depth >= INTERNAL_REDUCTION_DEPTH) n.depth = --depth;
    } else {
        if (!tableMove && depth > 3)
            tableMove = iidMove<Search>(board, pieces, side, depth - 3, ply, previousMove, n.alpha, n.beta);
    }

    int16_t cutScore = 0;
    if (tableMove) {
        // From the table or from the legal list of iidMove: no legality test.
        makeMove(board, pieces, tableMove, side, 1, previousMove);
        n.legal++;
        if (searchStrongMove<Search>(n, tableMove, isQuiet(tableMove), cutScore)) return cutScore;
    }
    n.suspects = moveSuspects(board, side, check);
    Move list[MAX_MOVES], losing[Search::DEFERS_LOSING_CAPTURES ? MAX_MOVES : 1];
    // The other promotions of the pawns about to promote, after the quiet moves.
    Move under[Search::UNDERPROMOTES ? MAX_UNDERPROMOTIONS : 1];
    const bool promotes = Search::UNDERPROMOTES && mayPromote(board, side);
    int losingCount = 0, underCount = 0;
    int count = generateCaptures(board, pieces, list, side, previousMove);
    if (promotes) underCount = addUnderpromotions(list, count, under, 0, MAX_UNDERPROMOTIONS);
    if constexpr (Search::DEFERS_LOSING_CAPTURES) {
        int kept = 0;
        for (int i = 0; i < count; i++) {
            if (captureHolds(board, list[i]))
                list[kept++] = list[i];
            else
                losing[losingCount++] = list[i];
        }
        count = kept;
    }
    if (searchStrongList<Search>(n, list, count, tableMove, cutScore)) return cutScore;
    count = generateQuiets(board, pieces, list, side);
    if (promotes) underCount = addUnderpromotions(list, count, under, underCount, MAX_UNDERPROMOTIONS);
    if constexpr (Search::ORDERS_QUIETS) orderQuietMoves(threadOrdering<Search>(), side, distance, list, count);
    if (searchStrongList<Search>(n, list, count, tableMove, cutScore)) return cutScore;
    if (promotes && searchStrongList<Search>(n, under, underCount, tableMove, cutScore)) return cutScore;
    if constexpr (Search::DEFERS_LOSING_CAPTURES)
        if (searchStrongList<Search>(n, losing, losingCount, tableMove, cutScore)) return cutScore;
    if constexpr (Search::SHARES_TABLE && Search::SHARES_WORK)
        if (searchDeferred<Search>(n, cutScore)) return cutScore;

    if (n.legal == 0) return check ? int16_t(-MATE_SCORE + distance) : 0;
    if (n.exact)
        threadStore<Search>(key, n.best, scoreToTable<Search>(n.alpha, distance), BOUND_EXACT, depth, ply);
    else if constexpr (Search::BOUNDS_IN_TABLE)
        threadStore<Search>(key, 0, scoreToTable<Search>(n.alpha, distance), BOUND_UPPER, depth, ply);
    return n.alpha;
}

}  // namespace

template <class Search>
int16_t alphaBeta(uint64_t* board, uint64_t* pieces, int side, int depth, int ply, Move previousMove, int16_t alpha,
                  int16_t beta, int countNodes, int allowNull) {
    if (threadBudgetSpent<Search>()) return 0;
    // The game history has room for MAX_SEARCH_PLY plies beyond the game
    // position; a line that long is scored by its captures alone.
    if (ply - gamePly >= MAX_SEARCH_PLY)
        return quiesce<Search>(board, pieces, side, 0, ply, previousMove, alpha, beta, countNodes);
    const bool pvNode = beta - alpha > 1;
    const uint64_t key = board[BOARD_KEY];
    // Third occurrence with the same side to move, over the game and this line.
    if (isRepetition<Search>(key, ply)) return 0;

    const int check = inCheck(board, side);
    if (check || (movePiece(previousMove) == PAWN && moveNewPiece(previousMove) == QUEEN)) depth++;
    if (depth <= 0) return quiesce<Search>(board, pieces, side, depth, ply, previousMove, alpha, beta, countNodes);
    if (countNodes) threadNodeCount<Search>()++;
    if constexpr (Search::STRONG)
        return strongNode<Search>(board, pieces, side, depth, ply, previousMove, alpha, beta, countNodes, allowNull, key,
                                  check, pvNode);

    Move tableMove = 0;
    TTEntry copy;
    if (const TTEntry* entry = threadLookup<Search>(key, &copy)) {
        if (entry->depth >= depth) {
            const int16_t stored = int16_t(scoreFromTable<Search>(entry->score, ply - gamePly));
            if (entry->bound != BOUND_UPPER && stored > alpha) alpha = stored;
            if (entry->bound != BOUND_LOWER && stored < beta) beta = stored;
            if (alpha >= beta) return alpha;
        }
        if (entry->bound != BOUND_UPPER) tableMove = entry->move;
    }

    // Null move: give the opponent a free move; if a shallow search still
    // fails high the node is very likely a cut-off, which a verification
    // search without further null moves must confirm (zugzwang).
    if (previousMove && allowNull && !pvNode && depth > 2 && !check && popCount(board[WHITE]) > 2 &&
        popCount(board[BLACK]) > 2 && beta < NULL_MOVE_BETA_LIMIT && !inCheck(board, side ^ 1)) {
        const int reduction = depth > 6 ? 4 : 3;
        toggleSideKey(board);
        int16_t v = int16_t(-alphaBeta<Search>(board, pieces, side ^ 1, depth - reduction - 1 > 1 ? depth - reduction - 1 : 1,
                                       ply + 1, 0, int16_t(-beta), int16_t(-beta + 1), countNodes, 1));
        toggleSideKey(board);
        if (v >= beta) {
            int16_t w = alphaBeta<Search>(board, pieces, side, depth - 6 > 1 ? depth - 6 : 1, ply, previousMove, alpha, beta,
                                  countNodes, 0);
            if (w >= beta) return w;
        }
    }

    if (!tableMove && depth > 3) tableMove = iidMove<Search>(board, pieces, side, depth - 3, ply, previousMove, alpha, beta);

    Node n{board, pieces, side, depth, ply, countNodes, allowNull, previousMove, key, board[BOARD_SCORE], alpha, beta};
    int16_t cutScore = 0;
    if (tableMove) {
        // From the table or from the legal list of iidMove: no legality test.
        makeMove(board, pieces, tableMove, side, 1, previousMove);
        n.legal++;
        if (searchMove<Search>(n, tableMove, cutScore)) return cutScore;
    }
    n.suspects = moveSuspects(board, side, check);
    Move list[MAX_MOVES];
    int count = generateCaptures(board, pieces, list, side, previousMove);
    if (searchList<Search>(n, list, count, tableMove, cutScore)) return cutScore;
    count = generateQuiets(board, pieces, list, side);
    if (searchList<Search>(n, list, count, tableMove, cutScore)) return cutScore;

    if (n.legal == 0) return check ? int16_t(-MATE_SCORE + (ply - gamePly)) : 0;
    if (n.exact) threadStore<Search>(key, n.best, scoreToTable<Search>(n.alpha, ply - gamePly), BOUND_EXACT, depth, ply);
    return n.alpha;
}

template <class Search>
Move iidMove(uint64_t* board, uint64_t* pieces, int side, int depth, int ply, Move previousMove, int16_t alpha,
             int16_t beta) {
    Move list[MAX_MOVES];
    const int count = generateMoves(board, pieces, list, side, previousMove);
    const uint64_t key = board[BOARD_KEY], score = board[BOARD_SCORE];
    Move best = 0;
    for (int i = 0; i < count; i++) {
        makeMove(board, pieces, list[i], side, 1, previousMove);
        int16_t v = int16_t(
            -alphaBeta<Search>(board, pieces, side ^ 1, depth - 1, ply + 1, list[i], int16_t(-beta), int16_t(-alpha), 0, 1));
        takeBackMove(board, pieces, list[i], side, key, score);
        // These nodes are not counted, so the clock is read here instead.
        if (threadCheckpoint<Search>()) return best;
        if (v >= beta) return list[i];
        if (v > alpha) {
            alpha = v;
            best = list[i];
        }
    }
    return best;
}

#define INSTANTIATE(Search)                                                                                   \
    template int16_t alphaBeta<Search>(uint64_t*, uint64_t*, int, int, int, Move, int16_t, int16_t, int, int); \
    template Move iidMove<Search>(uint64_t*, uint64_t*, int, int, int, Move, int16_t, int16_t);
FOR_EACH_SEARCHER(INSTANTIATE)
