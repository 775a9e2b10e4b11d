// The network's first layer, kept move by move: for each view the feature
// bias plus the rows of the features on the board.
#pragma once

#include <cstdint>

#include "board/castling.h"
#include "board/types.h"
#include "eval/network/network.h"
#include "eval/network/paths.h"

// values[v]: the first layer seen from view v (WHITE, BLACK).
struct Accumulator {
    alignas(64) int16_t values[2][NETWORK_HIDDEN];
};

// The accumulator of the board (its colour and piece words) from nothing:
// at the root, or to check one kept move by move.
void refreshAccumulator(Accumulator& accumulator, const uint64_t* board);

// The weight row of a piece of colour on square, seen from view.
inline const int16_t* featureRow(int view, int colour, int piece, int square) {
    return activeNetwork.featureWeights[featureIndex(view, colour, piece, square)];
}

// child = parent with the features move changes, colour the mover. Reads the
// move word only (and a Chess960 castling's rook square from the set-up's
// rules), never the board, so it may run before or after makeMove.
// Two rows a view for a quiet move, three for a capture (en passant's pawn on
// captureSquare), four for castling (the king's two files, its rook's move too).
inline void updateAccumulator(const Accumulator& parent, Accumulator& child, Move move, int colour) {
    const int from = moveFrom(move), to = moveTo(move), captureSquare = moveCaptureSquare(move);
    const int piece = movePiece(move), newPiece = moveNewPiece(move), captured = moveCaptured(move);
    const NetworkKernels& kernels = *networkKernels;
    if (captured != EMPTY) {
        for (int view = WHITE; view <= BLACK; view++)
            kernels.addRemoveTwo(child.values[view], parent.values[view], featureRow(view, colour, newPiece, to),
                                 featureRow(view, colour, piece, from),
                                 featureRow(view, colour ^ 1, captured, captureSquare));
    } else if (piece == KING && (to - from == 2 || from - to == 2 || captureSquare != to)) {
        // The chess word's rook from the king's step; a Chess960 word names
        // its rook's target, its start is the set-up's (board/castling.h).
        const bool chessWord = captureSquare == to;
        const int rookFrom = chessWord ? (to > from ? from + 3 : from - 4)
                                       : Castling.paths[chess960CastlingRight(move, colour)].rookFrom;
        const int rookTo = chessWord ? (to > from ? to - 1 : to + 1) : captureSquare;
        for (int view = WHITE; view <= BLACK; view++)
            kernels.addTwoRemoveTwo(child.values[view], parent.values[view], featureRow(view, colour, KING, to),
                                    featureRow(view, colour, ROOK, rookTo), featureRow(view, colour, KING, from),
                                    featureRow(view, colour, ROOK, rookFrom));
    } else {
        for (int view = WHITE; view <= BLACK; view++)
            kernels.addRemove(child.values[view], parent.values[view], featureRow(view, colour, newPiece, to),
                              featureRow(view, colour, piece, from));
    }
}
