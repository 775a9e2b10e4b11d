#include "eval/tapered.h"

#include "board/attacks.h"
#include "board/game.h"
#include "board/movegen.h"
#include "eval/evaluate.h"

namespace {

// The middlegame and endgame sums of White's terms less Black's; with
// TRACING the number of each term as well.
template <bool TRACING>
struct Terms {
    int mg = 0, eg = 0;
    int16_t* counts = nullptr;
    void add(int colour, int term, int n) {
        const int v = colour == WHITE ? n : -n;
        mg += v * evalWeights[term].mg;
        eg += v * evalWeights[term].eg;
        if constexpr (TRACING) counts[term] = int16_t(counts[term] + v);
    }
};

inline int rankFrom(int colour, int square) { return colour == WHITE ? square >> 3 : 7 - (square >> 3); }

inline int placement(int colour, int piece, int square) {
    const int file = square & 7;
    return PIECE_SQUARE + (piece - PAWN) * 32 + rankFrom(colour, square) * 4 + (file < 4 ? file : 7 - file);
}

inline int distance(int a, int b) {
    const int files = (a & 7) - (b & 7), ranks = (a >> 3) - (b >> 3);
    const int f = files < 0 ? -files : files, r = ranks < 0 ? -ranks : ranks;
    return f > r ? f : r;
}

// How far a square lies from the centre, 0 to 3.
inline int centreDistance(int square) {
    const int file = square & 7, rank = square >> 3;
    const int f = file < 4 ? 3 - file : file - 4, r = rank < 4 ? 3 - rank : rank - 4;
    return f > r ? f : r;
}

constexpr int PhaseWeight[8] = {0, 0, 0, 1, 1, 2, 4, 0};  // by piece code
constexpr uint64_t LIGHT_SQUARES = 0x55aa55aa55aa55aaull;

inline uint64_t pawnAttackSet(int colour, uint64_t pawns) {
    const uint64_t notA = ~FILE_A, notH = ~(FILE_A << 7);
    return colour == WHITE ? ((pawns & notA) << 7) | ((pawns & notH) << 9) : ((pawns & notH) >> 7) | ((pawns & notA) >> 9);
}

// The two ranks before the king on square, from colour's side (fewer at the edge).
inline uint64_t shieldRanks(int colour, int square) {
    const int rank = square >> 3;
    uint64_t ranks = 0;
    for (int step = 1; step <= 2; step++) {
        const int r = colour == WHITE ? rank + step : rank - step;
        if (r >= 0 && r <= 7) ranks |= 0xffull << (8 * r);
    }
    return ranks;
}

// Non-pawn material in units of a minor piece's three.
inline int pieceUnits(const uint64_t* board, int colour) {
    const uint64_t own = board[colour];
    return 3 * popCount(own & (board[KNIGHT] | board[BISHOP])) + 5 * popCount(own & board[ROOK]) +
           9 * popCount(own & board[QUEEN]);
}

// The endgame's scale of 64 for the side ahead (strong): what it cannot win
// counts for less.
int endgameScale(const uint64_t* board, int strong) {
    const int weak = strong ^ 1;
    const uint64_t strongPawns = board[strong] & board[PAWN];
    const int strongUnits = pieceUnits(board, strong), weakUnits = pieceUnits(board, weak);
    if (!strongPawns) {
        // A minor piece alone cannot mate; a minor more (a rook against a minor) seldom wins.
        if (strongUnits <= 3) return 4;
        if (strongUnits - weakUnits <= 3) return 16;
    }
    // Bishops of opposite colours and nothing else but pawns: drawish.
    const uint64_t bishops = board[BISHOP];
    if (!(board[KNIGHT] | board[ROOK] | board[QUEEN]) && popCount(board[WHITE] & bishops) == 1 &&
        popCount(board[BLACK] & bishops) == 1) {
        const bool whiteLight = (board[WHITE] & bishops & LIGHT_SQUARES) != 0;
        const bool blackLight = (board[BLACK] & bishops & LIGHT_SQUARES) != 0;
        if (whiteLight != blackLight) return 32;
    }
    return FULL_SCALE;
}

// A bare king against mating material: driven to the edge (to a corner of
// the bishop's colour against bishop and knight), the other king close.
int bareKingDrive(const uint64_t* board, int strong) {
    const int weak = strong ^ 1;
    if (board[weak] != (board[weak] & board[KING]) || !(board[weak] & board[KING])) return 0;
    const uint64_t own = board[strong];
    const bool mating = (own & (board[ROOK] | board[QUEEN])) || popCount(own & board[BISHOP]) >= 2 ||
                        ((own & board[BISHOP]) && (own & board[KNIGHT]));
    if (!mating || !(own & board[KING])) return 0;
    const int weakKing = lowestSquare(board[weak] & board[KING]), strongKing = lowestSquare(own & board[KING]);
    int edge = 20 * centreDistance(weakKing);
    if (!(own & (board[ROOK] | board[QUEEN] | board[PAWN])) && popCount(own & board[BISHOP]) == 1 &&
        (own & board[KNIGHT])) {
        // Bishop and knight mate only in a corner of the bishop's colour.
        const bool light = (own & board[BISHOP] & LIGHT_SQUARES) != 0;
        const int a = light ? 56 : 0, b = light ? 7 : 63;  // a8 and h1 are light, a1 and h8 dark
        const int corner = distance(weakKing, a) < distance(weakKing, b) ? distance(weakKing, a) : distance(weakKing, b);
        edge = 20 * (7 - corner);
    }
    const int drive = edge + 10 * (7 - distance(weakKing, strongKing));
    return strong == WHITE ? drive : -drive;
}

template <bool TRACING>
int scoreTerms(const uint64_t* board, int side, Terms<TRACING>& t, PawnTable* table, int* phaseOut, int* scaleOut) {
    const uint64_t occupancy = board[WHITE] | board[BLACK];
    const uint64_t pawns[2] = {board[WHITE] & board[PAWN], board[BLACK] & board[PAWN]};
    const uint64_t pawnAttacks[2] = {pawnAttackSet(WHITE, pawns[WHITE]), pawnAttackSet(BLACK, pawns[BLACK])};
    int kingSquare[2] = {-1, -1};
    uint64_t kingZone[2] = {0, 0}, attacked[2] = {pawnAttacks[WHITE], pawnAttacks[BLACK]};
    for (int c = WHITE; c <= BLACK; c++)
        if (const uint64_t king = board[c] & board[KING]) {
            kingSquare[c] = lowestSquare(king);
            kingZone[c] = LeaperFrom[LEAP_KING][kingSquare[c]] | king;
            attacked[c] |= LeaperFrom[LEAP_KING][kingSquare[c]];
        }
    int phase = 0;
    for (int c = WHITE; c <= BLACK; c++) {
        const int e = c ^ 1;
        for (uint64_t set = pawns[c]; set;) {
            const int s = popLowestSquare(set);
            t.add(c, MATERIAL, 1);
            t.add(c, placement(c, PAWN, s), 1);
        }
        for (int piece = KNIGHT; piece <= QUEEN; piece++)
            for (uint64_t set = board[c] & board[piece]; set;) {
                const int s = popLowestSquare(set), file = s & 7, rank = rankFrom(c, s);
                const uint64_t attacks = pieceAttacks(c, piece, s, occupancy);
                attacked[c] |= attacks;
                phase += PhaseWeight[piece];
                t.add(c, MATERIAL + piece - PAWN, 1);
                t.add(c, placement(c, piece, s), 1);
                t.add(c, MOBILITY + piece - KNIGHT, popCount(attacks & ~board[c] & ~pawnAttacks[e]));
                if (kingSquare[e] >= 0) t.add(e, KING_ATTACK + piece - KNIGHT, popCount(attacks & kingZone[e]));
                if (piece == ROOK) {
                    if (!(fileSet(file) & board[PAWN])) t.add(c, ROOK_OPEN_FILE, 1);
                    else if (!(fileSet(file) & pawns[c])) t.add(c, ROOK_HALF_OPEN_FILE, 1);
                    const uint64_t seventh = c == WHITE ? 0x00ff000000000000ull : 0x000000000000ff00ull;
                    if (rank == 6 && ((kingSquare[e] >= 0 && rankFrom(c, kingSquare[e]) == 7) || (pawns[e] & seventh)))
                        t.add(c, ROOK_SEVENTH, 1);
                }
                // An outpost: defended by a pawn, on the far side's half, where no enemy pawn can come to chase it.
                if ((piece == KNIGHT || piece == BISHOP) && rank >= 3 && rank <= 5 && (pawnAttacks[c] & SetMask[s]) &&
                    !(besideFiles(file) & passedSpan(c, s) & pawns[e]))
                    t.add(c, piece == KNIGHT ? KNIGHT_OUTPOST : BISHOP_OUTPOST, 1);
            }
        if (popCount(board[c] & board[BISHOP]) >= 2) t.add(c, BISHOP_PAIR, 1);
        if (kingSquare[c] >= 0) {
            const int k = kingSquare[c], file = k & 7;
            t.add(c, placement(c, KING, k), 1);
            // The pawns before the king on its file and the files beside, two ranks deep.
            const uint64_t files = fileSet(file) | besideFiles(file);
            t.add(c, KING_SHIELD, popCount(files & shieldRanks(c, k) & pawns[c]));
            int open = 0;
            for (int f = file > 0 ? file - 1 : 0; f <= (file < 7 ? file + 1 : 7); f++) open += !(fileSet(f) & pawns[c]);
            t.add(c, KING_OPEN_FILE, open);
        }
    }
    for (int c = WHITE; c <= BLACK; c++) {
        const int e = c ^ 1;
        const uint64_t officers = board[c] & ~board[PAWN] & ~board[KING];
        t.add(c, PAWN_THREAT, popCount(officers & pawnAttacks[e]));
        t.add(c, HANGING, popCount(officers & attacked[e] & ~attacked[c]));
    }
    t.add(side, TEMPO, 1);

    // The pawn structure, and what its passed pawns are worth among the pieces.
    PawnStructure structure;
    if constexpr (TRACING) {
        structure = scorePawns(pawns[WHITE], pawns[BLACK], t.counts);
        t.mg += structure.mg;
        t.eg += structure.eg;
    } else {
        structure = probePawns(*table, pawns[WHITE], pawns[BLACK]);
        t.mg += structure.mg;
        t.eg += structure.eg;
    }
    for (int c = WHITE; c <= BLACK; c++)
        for (uint64_t set = structure.passed[c]; set;) {
            const int s = popLowestSquare(set), rank = rankFrom(c, s);
            if (!(squaresAhead(c, s) & occupancy)) t.add(c, PASSED_FREE + rank, 1);
            if (pawnAttacks[c] & SetMask[s]) t.add(c, PASSED_SUPPORTED + rank, 1);
            if (kingSquare[WHITE] >= 0 && kingSquare[BLACK] >= 0 && rank < 7) {
                const int stop = c == WHITE ? s + 8 : s - 8;
                int d = distance(kingSquare[c ^ 1], stop) - distance(kingSquare[c], stop);
                d = d < -4 ? -4 : d > 4 ? 4 : d;
                t.add(c, PASSED_KINGS + rank, d);
            }
        }

    if (phase > FULL_PHASE) phase = FULL_PHASE;
    *phaseOut = phase;
    const int blended = (t.mg * phase + t.eg * (FULL_PHASE - phase)) / FULL_PHASE;
    const int strong = blended >= 0 ? WHITE : BLACK;
    if constexpr (!evalHas(ENDGAME_SCALE)) {
        *scaleOut = FULL_SCALE;
        return blended;
    }
    *scaleOut = endgameScale(board, strong);
    return blended * *scaleOut / FULL_SCALE + bareKingDrive(board, strong);
}

}  // namespace

int gamePhase(const uint64_t* board) {
    int phase = 0;
    for (int piece = KNIGHT; piece <= QUEEN; piece++) phase += PhaseWeight[piece] * popCount(board[piece]);
    return phase > FULL_PHASE ? FULL_PHASE : phase;
}

int evaluateTapered(uint64_t* board, uint64_t* pieces, int side, int inCheck, int ply, PawnTable& pawns) {
    // The previous move is taken as 0: a check that only en passant answers counts as mate.
    if (inCheck && !hasLegalMove(board, pieces, side, 0))
        return matedScore(side, ply - gamePly);
    Terms<false> t;
    int phase, scale;
    return scoreTerms(board, side, t, &pawns, &phase, &scale);
}

void traceEvaluation(const uint64_t* board, int side, EvalTrace& trace) {
    for (int16_t& c : trace.counts) c = 0;
    Terms<true> t;
    t.counts = trace.counts;
    scoreTerms(board, side, t, nullptr, &trace.phase, &trace.scale);
}
