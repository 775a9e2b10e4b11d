#include "eval/evaluate.h"

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "driver/state.h"
#include "eval/tables.h"

namespace {

const int RookLineMobility[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0};
const int BishopLineMobility[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0};
const int KnightMobility[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
const int KnightPawnBonus[9] = {-20, -15, -10, -5, 0, 5, 10, 15, 20};
const int RookPawnBonus[9] = {20, 15, 10, 5, 0, -5, -10, -15, -20};

// generateMoves lists only moves that leave the king safe, so any move at all
// means no mate. The previous move is taken as 0: a check that only en passant
// answers counts as mate.
bool hasSafeMove(uint64_t* board, uint64_t* pieces, int side) {
    Move list[MAX_MOVES];
    return generateMoves(board, pieces, list, side, 0) > 0;
}

}  // namespace

void countCaptures(int counts[2][64], uint64_t* board, uint64_t* pieces, int side) {
    const uint64_t occupancy = board[WHITE] | board[BLACK];
    // Out of check, a capture by a piece that is neither the king nor pinned
    // is always legal; only the others are tried on the board.
    uint64_t mustTest = ~0ull;
    const uint64_t king = board[side] & board[KING];
    if (!king)
        mustTest = 0;
    else if (!inCheck(board, side))
        mustTest = board[KING] | pinnedPieces(board, side, lowestSquare(king));
    for (int piece = PAWN; piece <= KING; piece++) {
        for (uint64_t set = board[side] & board[piece]; set;) {
            int s = popLowestSquare(set);
            uint64_t targets = pieceAttacks(side, piece, s, occupancy) & board[side ^ 1];
            if (!(mustTest & SetMask[s])) {
                for (; targets;) counts[side][popLowestSquare(targets)]++;
                continue;
            }
            for (; targets;) {
                int t = popLowestSquare(targets);
                int newPiece = pieceAfterMove(piece, t);
                Move m = packMove(uint64_t(s), uint64_t(t), uint64_t(t), uint64_t(piece), uint64_t(newPiece), pieces[t],
                                  board[BOARD_RIGHTS]);
                makeMove(board, pieces, m, side, 0, 0);
                counts[side][t] += !inCheck(board, side);
                unmakeMove(board, pieces, m, side, 0, 0);
            }
        }
    }
}

int evaluate(uint64_t* board, uint64_t* pieces, int side, int inCheck, int ply) {
    if (inCheck && !hasSafeMove(board, pieces, side))
        return side == WHITE ? ply - gamePly - MATE_SCORE : MATE_SCORE + gamePly - ply;

    int counts[2][64] = {};
    countCaptures(counts, board, pieces, WHITE);
    countCaptures(counts, board, pieces, BLACK);

    const uint64_t occupancy = board[WHITE] | board[BLACK];
    int score = 0;
    for (int colour = WHITE; colour <= BLACK; colour++) {
        const int sign = colour == WHITE ? 1 : -1;
        // More than eight pawns only come from a set-up; the pawn-count tables stop at eight.
        const int pawnCount = popCount(board[colour] & board[PAWN]);
        const int ownPawns = pawnCount > 8 ? 8 : pawnCount;
        const uint64_t notOwn = ~board[colour];
        for (int piece = PAWN; piece <= KING; piece++) {
            for (uint64_t set = board[colour] & board[piece]; set;) {
                int s = popLowestSquare(set);
                int extras = 0;
                if (counts[colour ^ 1][s] > 0) extras -= MaterialValue[piece] / 10;
                switch (piece) {
                    case KNIGHT:
                        extras +=
                            KnightPawnBonus[ownPawns] + KnightMobility[popCount(LeaperFrom[LEAP_KNIGHT][s] & notOwn)];
                        break;
                    case BISHOP: extras += BishopLineMobility[popCount(bishopAttacks(s, occupancy) & notOwn)]; break;
                    case ROOK:
                        extras +=
                            RookPawnBonus[ownPawns] + RookLineMobility[popCount(rookAttacks(s, occupancy) & notOwn)];
                        break;
                    case QUEEN:
                        extras += RookLineMobility[popCount(rookAttacks(s, occupancy) & notOwn)] +
                                  BishopLineMobility[popCount(bishopAttacks(s, occupancy) & notOwn)];
                        break;
                    default: break;
                }
                score += sign * extras + pieceTerm(board, colour, piece, s);
            }
        }
    }
    return score;
}
