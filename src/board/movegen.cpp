#include "board/movegen.h"

#include "board/makemove.h"
#include "eval/tables.h"

namespace {

enum GenMode { ALL_MOVES, CAPTURES, QUIETS };

constexpr uint64_t RANK_2_SET = 0x000000000000ff00ull;
constexpr uint64_t RANK_7_SET = 0x00ff000000000000ull;

// Appends while there is room: an absurd set-up (a board full of queens)
// may offer more moves than a list holds, and the surplus is dropped.
inline void append(Move* list, int& count, Move m) {
    if (count < MAX_MOVES) list[count++] = m;
}

inline uint64_t pieceTargets(const uint64_t* board, int colour, int piece, int s, uint64_t occupancy, GenMode mode) {
    if (piece != PAWN) return pieceAttacks(colour, piece, s, occupancy);
    uint64_t targets = 0;
    if (mode != CAPTURES) {
        uint64_t empty = ~occupancy;
        uint64_t push = LeaperFrom[colour == WHITE ? LEAP_WHITE_PUSH : LEAP_BLACK_PUSH][s] & empty;
        targets = push;
        if (push && (SetMask[s] & (colour == WHITE ? RANK_2_SET : RANK_7_SET)))
            targets |= SetMask[colour == WHITE ? s + 16 : s - 16] & empty;
    }
    if (mode != QUIETS) targets |= pieceAttacks(colour, PAWN, s, occupancy) & board[colour ^ 1];
    return targets;
}

// Keeps the move when it does not leave the mover's king attacked.
inline void appendIfLegal(uint64_t* board, uint64_t* pieces, Move* list, int& count, int colour, Move m) {
    makeMove(board, pieces, m, colour, 0, 0);
    if (!inCheck(board, colour)) append(list, count, m);
    unmakeMove(board, pieces, m, colour, 0, 0);
}

// The moves of every piece of the side, piece codes PAWN to KING in turn,
// squares and targets lowest first: the order the sort keeps among equal scores.
template <GenMode mode>
void addPieceMoves(uint64_t* board, uint64_t* pieces, Move* list, int& listCount, int colour) {
    const uint64_t occupancy = board[WHITE] | board[BLACK];
    const uint64_t keep = mode == ALL_MOVES ? ~board[colour] : mode == CAPTURES ? board[colour ^ 1] : ~occupancy;
    // Only king moves, moves of pinned pieces and answers to a check can leave
    // the king attacked. Out of check, with one king, safeTargets sorts those
    // out; in check (or with an absurd number of kings) each is tried on the board.
    uint64_t mustTest = 0, pinned = 0;
    int kingSquare = -1;
    if (mode == ALL_MOVES) {
        const uint64_t king = board[colour] & board[KING];
        if (king && !inCheck(board, colour)) {
            pinned = pinnedPieces(board, colour, lowestSquare(king));
            mustTest = board[KING] | pinned;
            if (!(king & (king - 1))) kingSquare = lowestSquare(king);
        } else if (king) {
            mustTest = ~0ull;
        }
    }
    const int16_t* values = PieceValues.value[colour];
    const uint64_t rights = board[BOARD_RIGHTS] << 30;
    int count = listCount;

    auto addMoves = [&](int piece, int s, uint64_t targets) __attribute__((always_inline)) {
        targets &= keep;
        if (!targets) return;
        bool tryEach = false;
        if (mode == ALL_MOVES && (mustTest & SetMask[s])) {
            if (kingSquare >= 0)
                targets = safeTargets(board, colour, piece, s, targets, kingSquare, pinned);
            else
                tryEach = true;
            if (!targets) return;
        }
        // A pawn's targets all lie on one rank, so it promotes on all or none.
        const int newPiece = pieceAfterMove(piece, lowestSquare(targets));
        const Move base = uint64_t(s) | uint64_t(piece) << 18 | uint64_t(newPiece) << 22 | rights;
        const int fromValue = values[piece * 64 + s];
        const int16_t* toValues = values + newPiece * 64;
        const int newMaterial = MaterialValue[newPiece];
        // The move to t: a capture scores the victim against the piece after
        // the move, any other move the change of the piece's value.
        auto moveTo = [&](int t) __attribute__((always_inline)) {
            const Move fields = base | uint64_t(t) * ((1u << 6) | (1u << 12));
            int captured = EMPTY, score;
            if (mode == QUIETS) {
                score = toValues[t] - fromValue;
            } else {
                captured = int(pieces[t]);
                const int captureScore = 16 * MaterialValue[captured] - newMaterial;
                score = mode == CAPTURES || captured != EMPTY ? captureScore : toValues[t] - fromValue;
            }
            return fields | uint64_t(captured) << 26 | uint64_t(int64_t(int16_t(score))) << 34;
        };
        // A piece has at most 27 targets; only near the end of the list does
        // the room need a test at each move.
        if (tryEach || count > MAX_MOVES - 28) {
            while (targets) {
                const Move m = moveTo(popLowestSquare(targets));
                if (tryEach)
                    appendIfLegal(board, pieces, list, count, colour, m);
                else
                    append(list, count, m);
            }
            return;
        }
        while (targets) list[count++] = moveTo(popLowestSquare(targets));
    };

    for (uint64_t set = board[colour] & board[PAWN]; set;) {
        const int s = popLowestSquare(set);
        addMoves(PAWN, s, pieceTargets(board, colour, PAWN, s, occupancy, mode));
    }
    for (uint64_t set = board[colour] & board[KNIGHT]; set;) {
        const int s = popLowestSquare(set);
        addMoves(KNIGHT, s, LeaperFrom[LEAP_KNIGHT][s]);
    }
    for (uint64_t set = board[colour] & board[BISHOP]; set;) {
        const int s = popLowestSquare(set);
        addMoves(BISHOP, s, bishopAttacks(s, occupancy));
    }
    for (uint64_t set = board[colour] & board[ROOK]; set;) {
        const int s = popLowestSquare(set);
        addMoves(ROOK, s, rookAttacks(s, occupancy));
    }
    for (uint64_t set = board[colour] & board[QUEEN]; set;) {
        const int s = popLowestSquare(set);
        addMoves(QUEEN, s, queenAttacks(s, occupancy));
    }
    for (uint64_t set = board[colour] & board[KING]; set;) {
        const int s = popLowestSquare(set);
        addMoves(KING, s, LeaperFrom[LEAP_KING][s]);
    }
    listCount = count;
}

// En passant exists only right after the enemy pawn's double step.
void addEnPassant(uint64_t* board, uint64_t* pieces, Move* list, int& count, int colour, Move previousMove) {
    if (movePiece(previousMove) != PAWN) return;
    int p = moveTo(previousMove), from = moveFrom(previousMove);
    if ((colour == WHITE ? from - p : p - from) != 16) return;
    for (uint64_t capturers = pawnsBeside(board, colour, p); capturers;) {
        int s = popLowestSquare(capturers);
        Move m = packMove(uint64_t(s), uint64_t(colour == WHITE ? p + 8 : p - 8), uint64_t(p), PAWN, PAWN, pieces[p],
                          board[BOARD_RIGHTS]);
        appendIfLegal(board, pieces, list, count, colour, setMoveScore(m, EN_PASSANT_SCORE));
    }
}

// Stricter than the laws of chess: the rook's square, and on the queen side
// the b-file square, must not be attacked either; the rook may be of either colour.
void addCastling(uint64_t* board, const uint64_t* pieces, Move* list, int& count, int colour) {
    uint64_t king = board[colour] & board[KING];
    if (!king) return;
    const int k = lowestSquare(king), home = colour == WHITE ? 4 : 60, enemy = colour ^ 1;
    if (k != home) return;
    const uint64_t rights = board[BOARD_RIGHTS];
    if ((rights & (colour == WHITE ? CASTLE_WK : CASTLE_BK)) && pieces[k + 1] == EMPTY && pieces[k + 2] == EMPTY &&
        pieces[k + 3] == ROOK && !inCheck(board, colour) && !squareAttacked(board, enemy, k + 1) &&
        !squareAttacked(board, enemy, k + 2) && !squareAttacked(board, enemy, k + 3))
        append(list, count,
               setMoveScore(packMove(uint64_t(k), uint64_t(k + 2), uint64_t(k + 2), KING, KING, EMPTY, rights),
                            CASTLE_SCORE));
    if ((rights & (colour == WHITE ? CASTLE_WQ : CASTLE_BQ)) && pieces[k - 1] == EMPTY && pieces[k - 2] == EMPTY &&
        pieces[k - 3] == EMPTY && pieces[k - 4] == ROOK && !inCheck(board, colour) &&
        !squareAttacked(board, enemy, k - 1) && !squareAttacked(board, enemy, k - 2) &&
        !squareAttacked(board, enemy, k - 3) && !squareAttacked(board, enemy, k - 4))
        append(list, count,
               setMoveScore(packMove(uint64_t(k), uint64_t(k - 2), uint64_t(k - 2), KING, KING, EMPTY, rights),
                            CASTLE_SCORE));
}

}  // namespace

// Own pieces standing alone between the king and an enemy slider on its line.
uint64_t pinnedPieces(const uint64_t* board, int colour, int king) {
    const int enemy = colour ^ 1;
    const uint64_t occupancy = board[WHITE] | board[BLACK];
    const uint64_t enemyLines = board[enemy] & (board[ROOK] | board[QUEEN]);
    const uint64_t enemyDiagonals = board[enemy] & (board[BISHOP] | board[QUEEN]);
    uint64_t snipers =
        (rookAttacks(king, board[enemy]) & enemyLines) | (bishopAttacks(king, board[enemy]) & enemyDiagonals);
    uint64_t pinned = 0;
    while (snipers) {
        int s = popLowestSquare(snipers);
        // On a shared line, the two attack sets meet exactly on the squares between.
        uint64_t between = (enemyLines & SetMask[s]) && (rookAttacks(king, 0) & SetMask[s])
                               ? rookAttacks(king, SetMask[s]) & rookAttacks(s, SetMask[king])
                               : bishopAttacks(king, SetMask[s]) & bishopAttacks(s, SetMask[king]);
        between &= occupancy;
        if ((between & (between - 1)) == 0) pinned |= between & board[colour];
    }
    return pinned;
}

// Stable by descending score: equal scores keep their generation order.
// Each key holds the score (offset to be positive) above the list index
// counted down from 255, so the keys are distinct and their descending order
// is exactly the stable order by descending score: equal scores keep their
// generation order. The keys are sorted by insertion below a sentinel that
// is above every key, then the moves are gathered in key order.
void sortMoves(Move* list, int count) {
    if (count < 2) return;
    // Short lists (most capture lists): each move's place is the number of
    // keys above its own, counted without a branch to mispredict.
    if (count <= 8) {
        uint32_t keys[8];
        Move moves[8];
        for (int i = 0; i < count; i++) {
            moves[i] = list[i];
            keys[i] = uint32_t(moveScore(list[i]) + 32768) << 8 | uint32_t(255 - i);
        }
        for (int i = 0; i < count; i++) {
            int place = 0;
            for (int j = 0; j < count; j++) place += keys[j] > keys[i];
            list[place] = moves[i];
        }
        return;
    }
    uint32_t keys[MAX_MOVES + 1];
    Move moves[MAX_MOVES];
    keys[0] = UINT32_MAX;
    uint32_t* sorted = keys + 1;
    for (int i = 0; i < count; i++) {
        moves[i] = list[i];
        const uint32_t key = uint32_t(moveScore(list[i]) + 32768) << 8 | uint32_t(255 - i);
        int j = i;
        for (; sorted[j - 1] < key; j--) sorted[j] = sorted[j - 1];
        sorted[j] = key;
    }
    for (int i = 0; i < count; i++) list[i] = moves[255 - (sorted[i] & 255)];
}

// The generation of generateMoves, stopped at the first move it would list.
bool hasLegalMove(uint64_t* board, uint64_t* pieces, int colour, Move previousMove) {
    const uint64_t occupancy = board[WHITE] | board[BLACK];
    const uint64_t keep = ~board[colour];
    uint64_t mustTest = ~0ull;
    const uint64_t king = board[colour] & board[KING];
    if (king && !inCheck(board, colour))
        mustTest = board[KING] | pinnedPieces(board, colour, lowestSquare(king));
    else if (!king)
        mustTest = 0;
    for (int piece = PAWN; piece <= KING; piece++) {
        for (uint64_t set = board[colour] & board[piece]; set;) {
            const int s = popLowestSquare(set);
            uint64_t targets = pieceTargets(board, colour, piece, s, occupancy, ALL_MOVES) & keep;
            if (!targets) continue;
            if (!(mustTest & SetMask[s])) return true;
            while (targets) {
                const int t = popLowestSquare(targets);
                const Move m = packMove(uint64_t(s), uint64_t(t), uint64_t(t), uint64_t(piece),
                                        uint64_t(pieceAfterMove(piece, t)), pieces[t], board[BOARD_RIGHTS]);
                makeMove(board, pieces, m, colour, 0, 0);
                const bool legal = !inCheck(board, colour);
                unmakeMove(board, pieces, m, colour, 0, 0);
                if (legal) return true;
            }
        }
    }
    Move list[3];
    int count = 0;
    addEnPassant(board, pieces, list, count, colour, previousMove);
    if (count) return true;
    addCastling(board, pieces, list, count, colour);
    return count > 0;
}

int generateMoves(uint64_t* board, uint64_t* pieces, Move* list, int colour, Move previousMove) {
    int count = 0;
    addPieceMoves<ALL_MOVES>(board, pieces, list, count, colour);
    addEnPassant(board, pieces, list, count, colour, previousMove);
    addCastling(board, pieces, list, count, colour);
    sortMoves(list, count);
    return count;
}

int countLegalMoves(uint64_t* board, uint64_t* pieces, int colour, Move previousMove) {
    Move list[MAX_MOVES];
    int count = 0;
    addPieceMoves<ALL_MOVES>(board, pieces, list, count, colour);
    addEnPassant(board, pieces, list, count, colour, previousMove);
    addCastling(board, pieces, list, count, colour);
    return count;
}

int generateCaptures(uint64_t* board, uint64_t* pieces, Move* list, int colour, Move previousMove) {
    int count = 0;
    addPieceMoves<CAPTURES>(board, pieces, list, count, colour);
    addEnPassant(board, pieces, list, count, colour, previousMove);
    sortMoves(list, count);
    return count;
}

int generateQuiets(uint64_t* board, uint64_t* pieces, Move* list, int colour) {
    int count = 0;
    addPieceMoves<QUIETS>(board, pieces, list, count, colour);
    addCastling(board, pieces, list, count, colour);
    sortMoves(list, count);
    return count;
}
