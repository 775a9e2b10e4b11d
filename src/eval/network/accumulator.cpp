/*
 * Sums both views' first layer from scratch in one walk over the board, the result
 * updateAccumulator otherwise reaches move by move.
 */
#include "eval/network/accumulator.h"

void refreshAccumulator(Accumulator& accumulator, const uint64_t* board) {
    // Up to 64 pieces: a set-up may hold more than a game can.
    const int16_t* rows[2][64];
    int count = 0;
    for (int colour = WHITE; colour <= BLACK; colour++)
        for (int piece = PAWN; piece <= KING; piece++)
            for (uint64_t set = board[colour] & board[piece]; set; count++) {
                const int square = popLowestSquare(set);
                rows[WHITE][count] = featureRow(WHITE, colour, piece, square);
                rows[BLACK][count] = featureRow(BLACK, colour, piece, square);
            }
    // With no pieces count is 0, so only the feature bias is left to sum.
    for (int view = WHITE; view <= BLACK; view++)
        networkKernels->sumRows(accumulator.values[view], activeNetwork.featureBias, rows[view], count);
}
