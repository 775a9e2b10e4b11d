#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "search/evaluation.h"
#include "search/ordering.h"
#include "search/profile.h"
#include "search/search.h"

// Static score of the side to move from White's score.
static inline int16_t fromSide(int side, int whiteScore) {
    int16_t s = int16_t(whiteScore);
    return side == WHITE ? s : int16_t(-s);
}

template <class Search>
int16_t quiesce(uint64_t* board, uint64_t* pieces, int side, int depth, int ply, Move previousMove, int16_t alpha,
                int16_t beta, int countNodes) {
    if (threadBudgetSpent<Search>()) return 0;
    if (countNodes) threadNodeCount<Search>()++;
    enterNode<Search>(ply, previousMove, side);
    if constexpr (Search::STRONG && Search::IS_MAIN)
        if (ply - gamePly > searchSelDepth) searchSelDepth = ply - gamePly;
    const int check = inCheck(board, side);
    // The incremental score stands in for the full evaluation when it lies far
    // outside the window; near it, or in check, only evaluate will do.
    int16_t s = fromSide(side, int(int64_t(board[BOARD_SCORE])));
    if (check || (alpha - 400 <= s && s < beta + 400))
        s = fromSide(side, evaluateFor<Search>(board, pieces, side, check, ply));
    if (!check) {
        if (s >= beta) return beta;
        if (s >= alpha) alpha = s;
    }
    Move list[MAX_MOVES];
    const int count = generateCaptures(board, pieces, list, side, previousMove);
    const uint64_t key = board[BOARD_KEY], score = board[BOARD_SCORE];
    const uint64_t suspects = count ? moveSuspects(board, side, check) : 0;
    int legal = 0;
    for (int i = 0; i < count; i++) {
        const Move m = list[i];
        // The strong profile leaves out the captures that lose material by
        // their exchange: standing pat is better than them.
        if constexpr (Search::PRUNES_LOSING_CAPTURES)
            if (!check && !captureHolds(board, m)) continue;
        makeMove(board, pieces, m, side, 1, previousMove);
        if (exposesKing(board, side, suspects, m)) {
            takeBackMove(board, pieces, m, side, key, score);
            continue;
        }
        legal++;
        int16_t v = int16_t(
            -quiesce<Search>(board, pieces, side ^ 1, depth - 1, ply + 1, m, int16_t(-beta), int16_t(-alpha), countNodes));
        takeBackMove(board, pieces, m, side, key, score);
        if (v >= beta) return v;
        if (v > alpha) alpha = v;
    }
    return legal ? alpha : s;
}

#define INSTANTIATE(Search) \
    template int16_t quiesce<Search>(uint64_t*, uint64_t*, int, int, int, Move, int16_t, int16_t, int);
FOR_EACH_SEARCHER(INSTANTIATE)
