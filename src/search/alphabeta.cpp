#include "board/makemove.h"
#include "board/movegen.h"
#include "board/zobrist.h"
#include "eval/evaluate.h"
#include "search/profile.h"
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
        if (history[i] == key && ++seen == 3) return true;
    return false;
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
