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

struct ClassicProfile {
    static constexpr bool MATES_FROM_NODE = false, PLAYS_SETTLED_MOVE = false;
};
struct ClassicFrontEndProfile {
    static constexpr bool MATES_FROM_NODE = true, PLAYS_SETTLED_MOVE = true;
};

// The profile the next searches run under; the console's unless a front end sets another.
enum SearchProfile { CLASSIC_SEARCH, CLASSIC_FRONT_END_SEARCH };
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
#define FOR_EACH_SEARCHER(X) \
    X(SoleClassic) X(LeadClassic) X(HelperClassic) X(SoleClassicFrontEnd) X(LeadClassicFrontEnd) X(HelperClassicFrontEnd)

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
