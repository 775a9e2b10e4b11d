#include "search/ordering.h"

#include <cstring>

#include "board/movegen.h"

OrderingState mainOrdering;

namespace {

// Piece values of the exchange: the king's above anything it could win, so
// that it takes only what nothing defends.
constexpr int ExchangeValue[9] = {0, 0, 100, 400, 400, 600, 1200, 20000, 0};

// Moves a history score by bonus, never past HISTORY_LIMIT either way.
inline void addHistory(int16_t& score, int bonus) {
    const int magnitude = bonus < 0 ? -bonus : bonus;
    score = int16_t(score + bonus - score * magnitude / HISTORY_LIMIT);
}

// Both sides' pieces that reach square over occupancy.
inline uint64_t attackersOver(const uint64_t* board, int square, uint64_t occupancy) {
    return ((piecesReaching(board, WHITE, square, occupancy) & board[WHITE]) |
            (piecesReaching(board, BLACK, square, occupancy) & board[BLACK])) &
           occupancy;
}

}  // namespace

void refreshOrdering(OrderingState& state) {
    memset(state.killers, 0, sizeof state.killers);
    for (auto& bySide : state.history)
        for (auto& byFrom : bySide)
            for (int16_t& score : byFrom) score = int16_t(score / 2);
}

void clearOrdering(OrderingState& state) { memset(&state, 0, sizeof state); }

void rewardQuietMove(OrderingState& state, int side, int distance, int depth, Move m, const Move* tried, int triedCount) {
    Move* killers = state.killers[distance];
    if (!sameMove(killers[0], m)) {
        killers[1] = killers[0];
        killers[0] = m & MOVE_BODY_MASK;
    }
    // Deep cut-offs say more than shallow ones; the square keeps the many
    // shallow ones from drowning them.
    const int bonus = depth * depth < HISTORY_LIMIT / 16 ? depth * depth : HISTORY_LIMIT / 16;
    addHistory(state.history[side][moveFrom(m)][moveTo(m)], bonus);
    for (int i = 0; i < triedCount; i++) addHistory(state.history[side][moveFrom(tried[i])][moveTo(tried[i])], -bonus);
}

int staticExchange(const uint64_t* board, Move m) {
    const int to = moveTo(m), from = moveFrom(m);
    int side = board[WHITE] & SetMask[from] ? WHITE : BLACK;
    uint64_t occupancy = (board[WHITE] | board[BLACK]) & ClearMask[from];
    if (moveCaptureSquare(m) != to) occupancy &= ClearMask[moveCaptureSquare(m)];  // en passant
    // gain[d]: what the side making the d-th capture has won if the exchange ends there.
    int gain[32];
    gain[0] = ExchangeValue[moveCaptured(m)] + ExchangeValue[moveNewPiece(m)] - ExchangeValue[movePiece(m)];
    int standing = ExchangeValue[moveNewPiece(m)];  // the piece the next capture takes
    uint64_t attackers = attackersOver(board, to, occupancy);
    int d = 0;
    while (d < 31) {
        side ^= 1;
        const uint64_t own = attackers & board[side];
        if (!own) break;
        int piece = PAWN;
        while (!(own & board[piece])) piece++;
        const uint64_t candidates = own & board[piece];
        const uint64_t attacker = candidates & (0 - candidates);
        // The king cannot take where the other side still reaches.
        if (piece == KING && (attackers & ~attacker & board[side ^ 1])) break;
        d++;
        gain[d] = standing - gain[d - 1];
        standing = ExchangeValue[piece];
        occupancy &= ~attacker;
        // Sliders behind the piece that took come into play.
        attackers = attackersOver(board, to, occupancy);
    }
    // Each side takes only when taking is better than stopping.
    while (d > 0) {
        const int stop = -gain[d - 1];
        gain[d - 1] = -(stop > gain[d] ? stop : gain[d]);
        d--;
    }
    return gain[0];
}

void orderQuietMoves(const OrderingState& state, int side, int distance, Move* list, int count) {
    const Move* killers = state.killers[distance];
    for (int i = 0; i < count; i++) {
        const Move m = list[i];
        const int score = sameMove(m, killers[0])   ? KILLER_SCORES[0]
                          : sameMove(m, killers[1]) ? KILLER_SCORES[1]
                                                    : state.history[side][moveFrom(m)][moveTo(m)];
        list[i] = setMoveScore(m, score);
    }
    sortMoves(list, count);
}
