#include "board/movegen.h"

#include <cstring>

#include "board/castling.h"
#include "board/makemove.h"
#include "board/scoreterms.h"

namespace {

enum GenMode { ALL_MOVES, CAPTURES, QUIETS };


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
    if (legalOnBoard(board, pieces, colour, m)) append(list, count, m);
}

// The moves of every piece of the side, piece codes PAWN to KING in turn,
// squares and targets lowest first: the order the sort keeps among equal scores.
template <GenMode mode>
void addPieceMoves(uint64_t* board, uint64_t* pieces, Move* list, int& listCount, int colour) {
    const uint64_t occupancy = board[WHITE] | board[BLACK];
    const uint64_t keep = mode == ALL_MOVES ? ~board[colour] : mode == CAPTURES ? board[colour ^ 1] : ~occupancy;
    // Only the suspects' moves can leave the king attacked (see KingSafety).
    KingSafety safety;
    if (mode == ALL_MOVES) safety = kingSafety(board, colour);
    const int16_t* values = PieceValues.value[colour];
    const uint64_t rights = board[BOARD_RIGHTS] << 30;
    int count = listCount;

    auto addMoves = [&](int piece, int s, uint64_t targets) __attribute__((always_inline)) {
        targets &= keep;
        if (!targets) return;
        bool tryEach = false;
        if (mode == ALL_MOVES && (safety.suspects & SetMask[s])) {
            if (safety.king >= 0)
                targets = safeTargets(board, colour, piece, s, targets, safety);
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

    // Captures by pawns are rare: one test of all their capture squares
    // together saves the look at each pawn when there is none.
    const uint64_t ownPawns = board[colour] & board[PAWN];
    const bool noPawnCaptures = mode == CAPTURES && !(pawnCaptureSquares(ownPawns, colour) & board[colour ^ 1]);
    for (uint64_t set = noPawnCaptures ? 0 : ownPawns; set;) {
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

// One right's castling when its king and rook stand on their squares, by
// the set-up's path (board/castling.h); the cheapest tests first, as most
// positions fail on the squares between king and rook. The console's chess
// paths are stricter than the laws: the rook's square, and on the queen side
// the b-file square, must not be attacked either; the rook may be of either
// colour. The paths' squares are judged with king and rook off the board:
// a rook that leaves may open a line to a square its king reaches.
inline void addCastlingOf(uint64_t* board, const uint64_t* pieces, Move* list, int& count, int colour, int right) {
    const uint64_t rights = board[BOARD_RIGHTS], occupancy = board[WHITE] | board[BLACK];
    const CastlingPath& path = Castling.paths[right];
    if (!(rights & (1u << right)) || (occupancy & path.mustBeEmpty)) return;
    const uint64_t kings = board[colour] & board[KING];
    if (!kings || lowestSquare(kings) != path.kingFrom || pieces[path.rookFrom] != ROOK || inCheck(board, colour))
        return;
    const uint64_t passing = occupancy & ClearMask[path.kingFrom] & ClearMask[path.rookFrom];
    for (uint64_t set = path.mustBeSafe; set;)
        if (squareReached(board, colour ^ 1, popLowestSquare(set), passing, board[colour ^ 1])) return;
    append(list, count, setMoveScore(path.move | rights << 30, CASTLE_SCORE));
}

// Both rights of the side, king side first.
void addCastling(uint64_t* board, const uint64_t* pieces, Move* list, int& count, int colour) {
    if (!(board[BOARD_RIGHTS] & ColourRights[colour])) return;
    addCastlingOf(board, pieces, list, count, colour, rightIndex(colour, false));
    addCastlingOf(board, pieces, list, count, colour, rightIndex(colour, true));
}

}  // namespace

// Own pieces standing alone between the king and an enemy slider on its line.
uint64_t pinnedPieces(const uint64_t* board, int colour, int king) {
    const int enemy = colour ^ 1;
    const uint64_t occupancy = board[WHITE] | board[BLACK];
    const uint64_t enemyLines = board[enemy] & (board[ROOK] | board[QUEEN]);
    const uint64_t enemyDiagonals = board[enemy] & (board[BISHOP] | board[QUEEN]);
    // Often no enemy slider stands on the king's lines at all (two loads each).
    if (!((rookAttacks(king, 0) & enemyLines) | (bishopAttacks(king, 0) & enemyDiagonals))) return 0;
    uint64_t snipers =
        (rookAttacks(king, board[enemy]) & enemyLines) | (bishopAttacks(king, board[enemy]) & enemyDiagonals);
    uint64_t pinned = 0;
    while (snipers) {
        int s = popLowestSquare(snipers);
        const uint64_t between = squaresBetween(king, s) & occupancy;
        if ((between & (between - 1)) == 0) pinned |= between & board[colour];
    }
    return pinned;
}

namespace {

// Each key holds the score above the list index, both turned so that the
// ascending order of the keys is exactly the stable order by descending
// score: the keys are distinct and equal scores keep their generation order.
inline uint32_t sortKey(Move m, int index) { return uint32_t(32767 - moveScore(m)) << 8 | uint32_t(index); }

#if defined(__SSE2__)
typedef int32_t KeyLanes __attribute__((vector_size(16)));

// Lists of up to SIZE moves where SSE2 is always there (the 64-bit build):
// every key is compared with four others at once, all places counted side
// by side. No branch depends on the scores, and for the lengths move lists
// have this takes fewer instructions than a sort that branches.
template <int SIZE>
void placeByLanes(Move* list, int count) {
    constexpr int LANES = SIZE / 4;
    alignas(16) int32_t keys[SIZE], places[SIZE];
    Move moves[SIZE];
    // The padding lies above every key, so it never counts as below one.
    for (int i = 0; i < SIZE; i++) keys[i] = INT32_MAX;
    for (int i = 0; i < count; i++) moves[i] = list[i], keys[i] = int32_t(sortKey(list[i], i));
    KeyLanes lanes[LANES], below[LANES];
    for (int v = 0; v < LANES; v++) memcpy(&lanes[v], keys + 4 * v, 16), below[v] = KeyLanes{};
    for (int j = 0; j < count; j++) {
        const KeyLanes key = KeyLanes{} + keys[j];
        for (int v = 0; v < LANES; v++) below[v] -= key < lanes[v];
    }
    for (int v = 0; v < LANES; v++) memcpy(places + 4 * v, &below[v], 16);
    for (int i = 0; i < count; i++) list[places[i]] = moves[i];
}
#else
// Short lists (most capture lists): each move's place is the number of keys
// below its own, counted without a branch to mispredict.
template <int SIZE>
void placeByRank(Move* list, int count) {
    uint32_t keys[SIZE];
    Move moves[SIZE];
    for (int i = 0; i < count; i++) moves[i] = list[i], keys[i] = sortKey(list[i], i);
    for (int i = 0; i < count; i++) {
        int place = 0;
        for (int j = 0; j < count; j++) place += keys[j] < keys[i];
        list[place] = moves[i];
    }
}
#endif

// Longer lists: insertion two keys at a time, the larger first, so the keys
// that both pass move once instead of twice. A sentinel below every key ends
// each scan.
void sortByInsertion(Move* list, int count) {
    uint32_t keys[MAX_MOVES + 2];
    Move moves[MAX_MOVES];
    keys[0] = 0;
    uint32_t* sorted = keys + 1;
    for (int i = 0; i < count; i++) moves[i] = list[i];
    int i = 0;
    if (count & 1) sorted[i++] = sortKey(list[0], 0);
    for (; i < count; i += 2) {
        const uint32_t a = sortKey(list[i], i), b = sortKey(list[i + 1], i + 1);
        const uint32_t high = a > b ? a : b, low = a > b ? b : a;
        int j = i;
        for (; sorted[j - 1] > high; j--) sorted[j + 1] = sorted[j - 1];
        sorted[j + 1] = high;
        for (; sorted[j - 1] > low; j--) sorted[j] = sorted[j - 1];
        sorted[j] = low;
    }
    for (int k = 0; k < count; k++) list[k] = moves[sorted[k] & 255];
}

}  // namespace

// Stable by descending score: equal scores keep their generation order.
void sortMoves(Move* list, int count) {
    if (count < 2) return;
#if defined(__SSE2__)
    if (count <= 8) return placeByLanes<8>(list, count);
    if (count <= 16) return placeByLanes<16>(list, count);
    if (count <= 24) return placeByLanes<24>(list, count);
    if (count <= 32) return placeByLanes<32>(list, count);
    if (count <= 48) return placeByLanes<48>(list, count);
    if (count <= 64) return placeByLanes<64>(list, count);
#else
    if (count <= 8) return placeByRank<8>(list, count);
#endif
    sortByInsertion(list, count);
}

// The generation of generateMoves, stopped at the first move it would list.
bool hasLegalMove(uint64_t* board, uint64_t* pieces, int colour, Move previousMove) {
    const uint64_t occupancy = board[WHITE] | board[BLACK];
    const uint64_t keep = ~board[colour];
    const KingSafety safety = kingSafety(board, colour);
    // In check the king's own steps are the likeliest answer, so they are
    // tried first; against a double check they are the only one but en passant.
    const bool kingFirst = safety.check && safety.king >= 0;
    if (kingFirst && safeTargets(board, colour, KING, safety.king, LeaperFrom[LEAP_KING][safety.king] & keep, safety))
        return true;
    const int lastPiece = !kingFirst ? KING : safety.answers ? QUEEN : PAWN - 1;
    for (int piece = PAWN; piece <= lastPiece; piece++) {
        for (uint64_t set = board[colour] & board[piece]; set;) {
            const int s = popLowestSquare(set);
            uint64_t targets = pieceTargets(board, colour, piece, s, occupancy, ALL_MOVES) & keep;
            if (!targets) continue;
            if (!(safety.suspects & SetMask[s])) return true;
            if (safety.king >= 0) {
                if (safeTargets(board, colour, piece, s, targets, safety)) return true;
                continue;
            }
            while (targets)
                if (legalOnBoard(board, pieces, colour, plainMove(board, pieces, piece, s, popLowestSquare(targets))))
                    return true;
        }
    }
    Move list[3];
    int count = 0;
    addEnPassant(board, pieces, list, count, colour, previousMove);
    if (count) return true;
    addCastling(board, pieces, list, count, colour);
    return count > 0;
}

bool legalOnBoard(uint64_t* board, uint64_t* pieces, int colour, Move m) {
    makeMove(board, pieces, m, colour, 0, 0);
    const bool legal = !inCheck(board, colour);
    unmakeMove(board, pieces, m, colour, 0, 0);
    return legal;
}

// The legal moves in generation order, unsorted.
static int addLegalMoves(uint64_t* board, uint64_t* pieces, Move* list, int colour, Move previousMove) {
    int count = 0;
    addPieceMoves<ALL_MOVES>(board, pieces, list, count, colour);
    addEnPassant(board, pieces, list, count, colour, previousMove);
    addCastling(board, pieces, list, count, colour);
    return count;
}

int generateMoves(uint64_t* board, uint64_t* pieces, Move* list, int colour, Move previousMove) {
    const int count = addLegalMoves(board, pieces, list, colour, previousMove);
    sortMoves(list, count);
    return count;
}

int countLegalMoves(uint64_t* board, uint64_t* pieces, int colour, Move previousMove) {
    Move list[MAX_MOVES];
    return addLegalMoves(board, pieces, list, colour, previousMove);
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

int addUnderpromotions(const Move* from, int count, Move* list, int listCount, int room) {
    static const int Choices[3] = {KNIGHT, ROOK, BISHOP};
    for (int i = 0; i < count; i++) {
        const Move m = from[i];
        if (movePiece(m) != PAWN || moveNewPiece(m) != QUEEN) continue;
        for (int piece : Choices)
            if (listCount < room) list[listCount++] = promotingTo(m, piece);
    }
    return listCount;
}

int generateLawfulMoves(uint64_t* board, uint64_t* pieces, Move* list, int colour, Move previousMove) {
    const int count = generateMoves(board, pieces, list, colour, previousMove);
    return mayPromote(board, colour) ? addUnderpromotions(list, count, list, count, MAX_MOVES) : count;
}
