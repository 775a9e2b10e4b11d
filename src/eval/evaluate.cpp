#include "eval/evaluate.h"

#include "board/attacks.h"
#include "board/game.h"
#include "board/movegen.h"
#include "board/scoreterms.h"

namespace {

const int RookLineMobility[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0};
const int BishopLineMobility[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0};
const int KnightMobility[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
const int KnightPawnBonus[9] = {-20, -15, -10, -5, 0, 5, 10, 15, 20};
const int RookPawnBonus[9] = {20, 15, 10, 5, 0, -5, -10, -15, -20};

// Of the capture targets of the piece on s, those it can take without leaving
// its own king attacked, each tried on the board. Only set-ups with more than
// one king come here; kept out of line so that it costs the side pass nothing.
__attribute__((noinline)) uint64_t triedCaptures(uint64_t* board, uint64_t* pieces, int side, int piece, int s, uint64_t targets) {
    uint64_t legal = 0;
    while (targets) {
        const int t = popLowestSquare(targets);
        if (legalOnBoard(board, pieces, side, plainMove(board, pieces, piece, s, t))) legal |= SetMask[t];
    }
    return legal;
}

// One side's pieces in one pass: their values, mobility and pawn-count terms
// from the side's own view (pawn penalties included), and into captures the
// squares of enemy pieces it can legally take. Each piece's attack set serves
// both the mobility count and the captures.
template <int (*countBits)(uint64_t)>
inline __attribute__((always_inline)) int sideTermsCounted(uint64_t* board, uint64_t* pieces, int side,
                                                           uint64_t& captures) {
    const uint64_t occupancy = board[WHITE] | board[BLACK];
    const uint64_t own = board[side], enemy = board[side ^ 1], notOwn = ~own;
    const KingSafety safety = kingSafety(board, side);
    const uint64_t ownPawnSet = own & board[PAWN];
    // More than eight pawns only come from a set-up; the pawn-count tables stop at eight.
    const int pawnCount = countBits(ownPawnSet);
    const int ownPawns = pawnCount > 8 ? 8 : pawnCount;
    const int16_t* values = PieceValues.value[side];
    uint64_t taken = 0;
    int total = 0;
    // The captures of a piece that cannot expose its king all count at once;
    // those of the suspects (the king, pinned pieces, every piece in check)
    // are sorted out after the pass.
    auto addCaptures = [&](int s, uint64_t attacks) __attribute__((always_inline)) {
        if (!(safety.suspects & SetMask[s])) taken |= attacks & enemy;
    };

    for (uint64_t set = ownPawnSet; set;) total += values[PAWN * 64 + popLowestSquare(set)];
    const uint64_t freePawns = ownPawnSet & ~safety.suspects;
    taken |= pawnCaptureSquares(freePawns, side) & enemy;
    // 10 for an own pawn directly behind, 10 for any enemy piece directly in front.
    const uint64_t doubled = side == WHITE ? ownPawnSet & (ownPawnSet << 8) : ownPawnSet & (ownPawnSet >> 8);
    const uint64_t blocked = side == WHITE ? ownPawnSet & (enemy >> 8) : ownPawnSet & (enemy << 8);
    total -= 10 * (countBits(doubled) + countBits(blocked));

    for (uint64_t set = own & board[KNIGHT]; set;) {
        const int s = popLowestSquare(set);
        const uint64_t attacks = LeaperFrom[LEAP_KNIGHT][s];
        total += values[KNIGHT * 64 + s] + KnightPawnBonus[ownPawns] + KnightMobility[countBits(attacks & notOwn)];
        addCaptures(s, attacks);
    }
    for (uint64_t set = own & board[BISHOP]; set;) {
        const int s = popLowestSquare(set);
        const uint64_t attacks = bishopAttacks(s, occupancy);
        total += values[BISHOP * 64 + s] + BishopLineMobility[countBits(attacks & notOwn)];
        addCaptures(s, attacks);
    }
    for (uint64_t set = own & board[ROOK]; set;) {
        const int s = popLowestSquare(set);
        const uint64_t attacks = rookAttacks(s, occupancy);
        total += values[ROOK * 64 + s] + RookPawnBonus[ownPawns] + RookLineMobility[countBits(attacks & notOwn)];
        addCaptures(s, attacks);
    }
    for (uint64_t set = own & board[QUEEN]; set;) {
        const int s = popLowestSquare(set);
        const uint64_t lines = rookAttacks(s, occupancy), diagonals = bishopAttacks(s, occupancy);
        total += values[QUEEN * 64 + s] + RookLineMobility[countBits(lines & notOwn)] +
                 BishopLineMobility[countBits(diagonals & notOwn)];
        addCaptures(s, lines | diagonals);
    }
    for (uint64_t set = own & board[KING]; set;) total += values[KING * 64 + popLowestSquare(set)];
    for (uint64_t set = own & safety.suspects; set;) {
        const int s = popLowestSquare(set), piece = int(pieces[s]);
        const uint64_t targets = pieceAttacks(side, piece, s, occupancy) & enemy;
        if (!targets) continue;
        if (safety.king >= 0)
            taken |= safeTargets(board, side, piece, s, targets, safety);
        else
            taken |= triedCaptures(board, pieces, side, piece, s, targets);
    }
    captures = taken;
    return total;
}

// The processor's bit count, for processors that have it; the two clones
// below differ in nothing else.
__attribute__((target("popcnt"))) inline int processorCount(uint64_t set) { return __builtin_popcountll(set); }

__attribute__((target("popcnt"))) int sideTermsProcessorCount(uint64_t* board, uint64_t* pieces, int side,
                                                              uint64_t& captures) {
    return sideTermsCounted<processorCount>(board, pieces, side, captures);
}

int sideTermsPortableCount(uint64_t* board, uint64_t* pieces, int side, uint64_t& captures) {
    return sideTermsCounted<popCount>(board, pieces, side, captures);
}

// Chosen at each call from the processor's feature bits (one load and test):
// the default programs run on every processor, and use its bit count when it has one.
int sideTerms(uint64_t* board, uint64_t* pieces, int side, uint64_t& captures) {
    return __builtin_cpu_supports("popcnt") ? sideTermsProcessorCount(board, pieces, side, captures)
                                            : sideTermsPortableCount(board, pieces, side, captures);
}

// A tenth of the material of the pieces standing on the threatened squares.
int threatPenalty(const uint64_t* pieces, uint64_t threatened) {
    int penalty = 0;
    while (threatened) penalty += MaterialValue[pieces[popLowestSquare(threatened)]] / 10;
    return penalty;
}

}  // namespace

int evaluate(uint64_t* board, uint64_t* pieces, int side, int inCheck, int ply) {
    // The previous move is taken as 0: a check that only en passant answers counts as mate.
    if (inCheck && !hasLegalMove(board, pieces, side, 0))
        return matedScore(side, ply - gamePly);

    uint64_t whiteCaptures, blackCaptures;
    const int white = sideTerms(board, pieces, WHITE, whiteCaptures);
    const int black = sideTerms(board, pieces, BLACK, blackCaptures);
    // Every piece the opponent can legally capture costs a tenth of its material.
    return white - threatPenalty(pieces, blackCaptures) - black + threatPenalty(pieces, whiteCaptures);
}
