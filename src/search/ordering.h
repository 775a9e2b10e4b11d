// The strong profile's move ordering (search/profile.h): after the table's
// move, captures that do not lose material by their exchange, then the quiet
// moves, the killers first (the two quiet moves that last cut a node off at
// this distance from the root) and the others by their history (how often,
// and how deep, each move from a square to a square has cut nodes off), then
// the captures that lose material. Each thread keeps its own killers and
// history, so that helpers searching beside the main search order their
// moves by their own experience and their trees part.
#pragma once

#include <cstdint>

#include "board/game.h"
#include "board/scoreterms.h"
#include "board/types.h"
#include "search/threads.h"

// History scores stay within this bound: each update moves a score towards
// the bound by the share of the bonus the score has not taken yet.
constexpr int HISTORY_LIMIT = 16384;
// A killer sorts above every history score.
constexpr int KILLER_SCORES[2] = {30000, 29000};

struct OrderingState {
    Move killers[MAX_SEARCH_PLY + 2][2];
    int16_t history[2][64][64];  // by side, from, to
    // Plies since the last capture or pawn move, by distance from the root
    // (each node writes its own before it reads its parent's): the fifty-move rule.
    int16_t quietPlies[MAX_SEARCH_PLY + 2];
};

// The main search's (also the one-thread search's).
extern OrderingState mainOrdering;

template <class Search>
inline OrderingState& threadOrdering() {
    if constexpr (Search::IS_MAIN) return mainOrdering;
    else return *helperState.ordering;
}

// At the start of a search: the killers of the last search are forgotten
// and the history halved, so that it leans towards what this position teaches.
void refreshOrdering(OrderingState& state);
// All of it forgotten: a new game, or a freshly started engine.
void clearOrdering(OrderingState& state);

// A quiet move m of side cut the node off at distance from the root after the
// quiet moves tried (which did not) at depth: it becomes the first killer,
// its history rises and theirs falls, by the square of the depth.
void rewardQuietMove(OrderingState& state, int side, int distance, int depth, Move m, const Move* tried, int triedCount);

// The material the side moving m wins by the exchange on its target square,
// both sides capturing there with their least valuable piece first and each
// free to stop (a static exchange): negative when the capture loses material.
int staticExchange(const uint64_t* board, Move m);

// True when the capture m cannot lose material by its exchange: it takes a
// piece worth at least its own, or its exchange says so.
inline bool captureHolds(const uint64_t* board, Move m) {
    return MaterialValue[moveCaptured(m)] >= MaterialValue[movePiece(m)] || staticExchange(board, m) >= 0;
}

// Scores the quiet moves of the list for the side at distance from the root:
// killers first, then by history; the list is then sorted.
void orderQuietMoves(const OrderingState& state, int side, int distance, Move* list, int count);

// The history score of a quiet move of side.
inline int historyOf(const OrderingState& state, int side, Move m) { return state.history[side][moveFrom(m)][moveTo(m)]; }
