#include "board/startpositions.h"

#include <cctype>
#include <cstdio>

namespace {

// The two knights' places among the five squares left after the bishops and
// the queen, by the number's last digit of the count 0..9.
const int KnightPlaces[10][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};

// Puts piece on the n-th still empty square of the rank (0 the first).
void placeOnEmpty(char rank[9], int n, char piece) {
    for (int file = 0; file < 8; file++)
        if (rank[file] == ' ' && n-- == 0) {
            rank[file] = piece;
            return;
        }
}

}  // namespace

void chess960FirstRank(int number, char rank[9]) {
    number %= CHESS960_POSITIONS;
    if (number < 0) number += CHESS960_POSITIONS;
    for (int file = 0; file < 8; file++) rank[file] = ' ';
    rank[8] = 0;
    // The light-squared bishop on b, d, f or h; the dark one on a, c, e or g.
    rank[2 * (number % 4) + 1] = 'B';
    number /= 4;
    rank[2 * (number % 4)] = 'B';
    number /= 4;
    placeOnEmpty(rank, number % 6, 'Q');
    number /= 6;
    // The second knight's place counts without the first one's square.
    placeOnEmpty(rank, KnightPlaces[number][1], 'N');
    placeOnEmpty(rank, KnightPlaces[number][0], 'N');
    // The three squares left: a rook, the king, a rook.
    placeOnEmpty(rank, 0, 'R');
    placeOnEmpty(rank, 0, 'K');
    placeOnEmpty(rank, 0, 'R');
}

void chess960StartFen(int number, char fen[64]) {
    char white[9], black[9];
    chess960FirstRank(number, white);
    for (int file = 0; file < 9; file++) black[file] = char(tolower(static_cast<unsigned char>(white[file])));
    snprintf(fen, 64, "%s/pppppppp/8/8/8/8/PPPPPPPP/%s w KQkq - 0 1", black, white);
}
