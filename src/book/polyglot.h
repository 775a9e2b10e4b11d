// Opening book: "book.bin" in the Polyglot format, probed at the root in the
// first plies of a game. The file stays open; nothing is cached between probes.
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/types.h"

// Book record, 16 bytes in the file, every field big-endian:
//   bytes  0- 7  key     Polyglot key of the position (unsigned)
//   bytes  8- 9  move    bits 0-5 to, bits 6-11 from (a1 = 0, h8 = 63),
//                        bits 12-14 promotion: 0 none, 1 N, 2 B, 3 R, 4 Q;
//                        castling is the king taking its own rook (e1h1)
//   bytes 10-11  weight  the highest is played; a highest of 0 means no move
//   bytes 12-15  learn   read, never used
// The file is sorted by key, ascending; record i starts at byte 16 * i and
// records of one position follow each other.
struct BookEntry {
    uint64_t key;
    uint16_t move;
    uint16_t weight;
    uint32_t learn;
};

constexpr int BOOK_ENTRY_BYTES = 16;
constexpr int BOOK_MAX_ENTRIES = 100;  // records of one position taking part in the choice
constexpr int BOOK_MAX_PLY = 32;       // the book is consulted while gamePly <= BOOK_MAX_PLY

extern FILE* bookFile;  // nullptr when there is no book
// Set when the user has turned the book off (--no-book): a probe then says
// so, where it would say that no book file was found.
extern bool bookTurnedOff;

// Opens "book.bin" in the working directory; silent when it is missing.
void openBook();
// Opens the book at path; false, with no book open, when it cannot be opened
// or does not hold one whole record.
bool openBookFile(const char* path);
void closeBook();
// The file the open book was read from; empty when no book is open.
const char* bookPath();

// Reads the record at the file's position: 0 on success, 1 when the file
// ends (or fails) before the 16th byte.
int readBookEntry(FILE* file, BookEntry* entry);
// Orders records by weight, heaviest first.
int compareBookWeight(const BookEntry& a, const BookEntry& b);

// The engine's move word for a book move in this position; 0 for the move 0.
Move bookMoveToMove(const uint64_t* board, const uint64_t* pieces, uint16_t polyglotMove);

// The book's moves of the position, at most max, in the file's order: each
// as the engine's move word (low 30 bits) with its weight. Prints nothing;
// the caller checks the moves against the generated ones.
struct BookChoice {
    Move move;
    int weight;
};
int listBookMoves(uint64_t* board, uint64_t* pieces, int side, Move lastMove, BookChoice* choices, int max);

// The heaviest book move of the position (low 30 bits only), or 0. Prints a
// "#" note unless the best record has weight 0; the caller still checks the
// move against the generated moves.
Move probeBook(uint64_t* board, uint64_t* pieces, int side, Move lastMove);
