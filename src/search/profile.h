// The search's profiles: the choices a search makes, fixed when it is
// compiled, the way its threads are (search/threads.h), so that no node asks
// which profile it runs under. A search is a template of its kind: a thread
// and a profile (Searcher); the root picks the kind once, at its start.
//
// - ClassicProfile: the console engine's search, instruction for instruction
//   as it has always been; its table keeps a mate score as the search found
//   it, counted from the root of that search.
// - ClassicFrontEndProfile: the same search as the front ends play it, with
//   mate scores in the table counted from the node that stored them and
//   read back counted from the root of the search that reads them. A mate
//   found in one search and met again in the next (the game has moved on),
//   or reached again by a path of another length, then says how far it
//   really is. And when time ends an iteration, its best move so far (the
//   last to raise the best score with a search that finished) is played
//   with that score, not the last finished iteration's move: the score the
//   thinking lines have shown is then the score of the move played.
#pragma once

#include "board/game.h"
#include "eval/evaluate.h"
#include "search/threads.h"

// - StrongProfile: the front ends' search by default, with what the search
//   of a strong engine of today has (search/ordering.h, search/pruning.h,
//   search/pv.h); each choice below is its own flag, and docs/strength.md
//   gives what each was measured to be worth.
// The classic search has none of the strong profile's pieces.
struct ClassicChoices {
    static constexpr bool STRONG = false, ORDERS_QUIETS = false, DEFERS_LOSING_CAPTURES = false,
                          REDUCES_LATE_MOVES = false, PRUNES_FUTILE_MOVES = false, PRUNES_LOSING_CAPTURES = false,
                          ADAPTS_NULL_MOVE = false, ASPIRES = false, PRUNES_MATE_DISTANCE = false,
                          BOUNDS_IN_TABLE = false, SHORT_REPETITIONS = false, PLANS_TIME = false,
                          REDUCES_WITHOUT_TABLE_MOVE = false, SHARES_WORK = false,
                          TAPERED_EVALUATION = false, NETWORK_EVALUATION = false, UNDERPROMOTES = false;
};
struct ClassicProfile : ClassicChoices {
    static constexpr bool MATES_FROM_NODE = false, PLAYS_SETTLED_MOVE = false;
};
struct ClassicFrontEndProfile : ClassicChoices {
    static constexpr bool MATES_FROM_NODE = true, PLAYS_SETTLED_MOVE = true;
};

// For measuring what each piece of the strong profile is worth, a build may
// leave pieces out (a sum of the bits below); the programs have them all.
#ifndef TARNOK_STRONG_WITHOUT
#define TARNOK_STRONG_WITHOUT 0
#endif
enum StrongPiece {
    QUIET_HISTORY = 1,         // killers and history order the quiet moves
    LOSING_CAPTURES_LAST = 2,  // captures that lose material by exchange after the quiet moves
    LATE_MOVE_REDUCTIONS = 4,
    FUTILITY = 8,              // reverse futility, futility and late move pruning near the leaves
    QUIESCENCE_EXCHANGE = 16,  // quiescence leaves out captures that lose material by exchange
    ADAPTIVE_NULL_MOVE = 32,   // the null move's reduction grows with depth and surplus
    ASPIRATION = 64,           // the root searches a window around the last score
    MATE_DISTANCE = 128,       // no line is searched that cannot beat a mate already found
    TABLE_BOUNDS = 256,        // upper bounds stored; no cut-offs from the table on the main line
    SHORT_REPETITION = 512,    // a position repeated once within the search is a draw
    TIME_PLAN = 1024,          // the share of the clock scaled by how settled the search is
    INTERNAL_REDUCTION = 2048, // a node without the table's move searched a ply shallower, no shallower search first
    // 4096: counter moves, tried and dropped (docs/strength.md)
    // 8192: late move reductions by history, tried and dropped (docs/strength.md)
    PHASED_EVALUATION = 16384, // the tapered evaluation (eval/tapered.h) in place of the classic one
    SHARED_WORK = 32768,       // threads defer the moves another thread is searching
    NETWORK = 65536,           // the evaluation network (eval/network) in place of the tapered evaluation
    UNDERPROMOTION = 131072,   // knight, rook and bishop promotions searched beside the queen's
};
constexpr bool strongHas(int piece) { return (TARNOK_STRONG_WITHOUT & piece) == 0; }

struct StrongProfile {
    static constexpr bool MATES_FROM_NODE = true, PLAYS_SETTLED_MOVE = true;
    static constexpr bool STRONG = true;
    static constexpr bool ORDERS_QUIETS = strongHas(QUIET_HISTORY);
    static constexpr bool DEFERS_LOSING_CAPTURES = strongHas(LOSING_CAPTURES_LAST);
    static constexpr bool REDUCES_LATE_MOVES = strongHas(LATE_MOVE_REDUCTIONS);
    static constexpr bool PRUNES_FUTILE_MOVES = strongHas(FUTILITY);
    static constexpr bool PRUNES_LOSING_CAPTURES = strongHas(QUIESCENCE_EXCHANGE);
    static constexpr bool ADAPTS_NULL_MOVE = strongHas(ADAPTIVE_NULL_MOVE);
    static constexpr bool ASPIRES = strongHas(ASPIRATION);
    static constexpr bool PRUNES_MATE_DISTANCE = strongHas(MATE_DISTANCE);
    static constexpr bool BOUNDS_IN_TABLE = strongHas(TABLE_BOUNDS);
    static constexpr bool SHORT_REPETITIONS = strongHas(SHORT_REPETITION);
    static constexpr bool PLANS_TIME = strongHas(TIME_PLAN);
    static constexpr bool REDUCES_WITHOUT_TABLE_MOVE = strongHas(INTERNAL_REDUCTION);
    static constexpr bool TAPERED_EVALUATION = strongHas(PHASED_EVALUATION);
    static constexpr bool NETWORK_EVALUATION = strongHas(NETWORK);
    static constexpr bool SHARES_WORK = strongHas(SHARED_WORK);
    static constexpr bool UNDERPROMOTES = strongHas(UNDERPROMOTION);
};

// The profile the next searches run under; the console's unless a front end sets another.
enum SearchProfile { CLASSIC_SEARCH, CLASSIC_FRONT_END_SEARCH, STRONG_SEARCH };
extern SearchProfile searchProfile;

template <class ThreadKind, class ProfileKind>
struct Searcher : ThreadKind, ProfileKind {
    using Thread = ThreadKind;
    using Profile = ProfileKind;
};

// Every kind of search there is, for the explicit instantiations.
using SoleClassic = Searcher<SoleThread, ClassicProfile>;
using LeadClassic = Searcher<LeadThread, ClassicProfile>;
using HelperClassic = Searcher<HelperThread, ClassicProfile>;
using SoleClassicFrontEnd = Searcher<SoleThread, ClassicFrontEndProfile>;
using LeadClassicFrontEnd = Searcher<LeadThread, ClassicFrontEndProfile>;
using HelperClassicFrontEnd = Searcher<HelperThread, ClassicFrontEndProfile>;
using SoleStrong = Searcher<SoleThread, StrongProfile>;
using LeadStrong = Searcher<LeadThread, StrongProfile>;
using HelperStrong = Searcher<HelperThread, StrongProfile>;
#define FOR_EACH_SEARCHER(X)                                                                                        \
    X(SoleClassic) X(LeadClassic) X(HelperClassic) X(SoleClassicFrontEnd) X(LeadClassicFrontEnd) X(HelperClassicFrontEnd) \
    X(SoleStrong) X(LeadStrong) X(HelperStrong)

// A mate score as the table keeps it, from a node distance plies below the
// root; and back. Other scores, and every score of a profile that keeps
// mates from the root, go in and out as they are.
inline bool isMateScore(int score) {
    const int magnitude = score < 0 ? -score : score;
    return magnitude >= MATE_SCORE_FLOOR && magnitude <= MATE_SCORE;
}
template <class Search>
inline int scoreToTable(int score, int distance) {
    if constexpr (Search::MATES_FROM_NODE) {
        if (isMateScore(score)) return score > 0 ? score + distance : score - distance;
    }
    return score;
}
template <class Search>
inline int scoreFromTable(int score, int distance) {
    if constexpr (Search::MATES_FROM_NODE) {
        if (isMateScore(score)) return score > 0 ? score - distance : score + distance;
    }
    return score;
}
