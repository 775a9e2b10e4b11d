// The 960 start positions of Chess960 by their standard numbering, 0 to 959;
// 518 is chess's own.
#pragma once

constexpr int CHESS960_POSITIONS = 960;
constexpr int CHESS960_CHESS_NUMBER = 518;

// The first rank of start number (0..959, any other is taken modulo 960),
// White's letters from the a-file: "RNBQKBNR" for 518. Eight letters and a terminator.
void chess960FirstRank(int number, char rank[9]);

// The start's FEN, castling as X-FEN "KQkq", which a Chess960 set-up reads
// as the rooks of its first rank: at most 64 characters and a terminator.
void chess960StartFen(int number, char fen[64]);
