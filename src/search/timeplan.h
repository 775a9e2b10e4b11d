// The strong profile's time plan (searchPlansTime, search/limits.h): after
// each iteration the main search scales its share of the clock by how
// settled it looks. A best move that keeps changing asks for more time, and
// so does a falling score, and so does a best move that took a small part of
// the iteration's nodes (its rivals came close to it); a move that has stood
// for iterations and took nearly all the nodes asks for less.
// docs/strength.md gives the games that measured it.
#pragma once

#include <cstdint>

#include "board/types.h"

struct TimePlan {
    Move best = 0;
    int stable = 0;      // iterations the best move has stood
    double changes = 0;  // its changes, each halved at every later iteration
    int lastScore = 0;
    bool scored = false;
};

// Nodes the main search has spent on each root move in the iteration at
// hand, by its entry in the root's list (the list is sorted between iterations).
extern uint32_t rootMoveNodes[MAX_MOVES];
inline void clearRootMoveNodes(int count) {
    for (int i = 0; i < count; i++) rootMoveNodes[i] = 0;
}
// The part of the iteration's nodes that went to the best move (1 when none were counted).
double bestMoveShare(const Move* list, int count, Move best);

// After a finished iteration: its depth, best move and score, and the best
// move's share of its nodes; sets the scale of the share (scaleTimeShare).
void planTime(TimePlan& plan, int depth, Move best, int score, double bestShare);
