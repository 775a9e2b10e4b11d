#include "book/polyglot.h"

#include "board/castling.h"
#include "board/movetext.h"
#include "board/position.h"
#include "board/zobrist.h"

FILE* bookFile = nullptr;
bool bookTurnedOff = false;

namespace {

char openedPath[4096] = "";

// Offsets are longs: enough for books below 2 GB in the 32-bit build too.
int readBookRecord(FILE* file, long index, BookEntry* entry) {
    if (fseek(file, index * BOOK_ENTRY_BYTES, SEEK_SET) != 0) return 1;
    return readBookEntry(file, entry);
}

// Polyglot writes castling as the king taking its own rook; the engine's
// castling move is the king's two-square step.
int castlingDestination(int from, int to) {
    if (from == 4 && to == 7) return 6;
    if (from == 4 && to == 0) return 2;
    if (from == 60 && to == 63) return 62;
    if (from == 60 && to == 56) return 58;
    return to;
}

// Piece after the move by promotion field; 5-7 name no piece.
const int PromotionPiece[8] = {0, KNIGHT, BISHOP, ROOK, QUEEN, EMPTY, EMPTY, EMPTY};

// Square of the piece a pawn move to an empty square takes. The book format
// has no en-passant mark, so a diagonal step from the fifth rank is read the
// way a user move is, and the result then equals the generated en-passant
// capture; the pawn's colour comes from the board.
int pawnCaptureSquare(const uint64_t* board, int from, int to) {
    const int fileStep = fileOf(to) - fileOf(from);
    if (fileStep != 1 && fileStep != -1) return to;
    if ((board[WHITE] & SetMask[from]) && rankOf(from) == 4 && rankOf(to) == 5) return to - 8;
    if ((board[BLACK] & SetMask[from]) && rankOf(from) == 3 && rankOf(to) == 2) return to + 8;
    return to;
}

// The candidate is the first record whose key is not below the position's,
// and its index. A file shorter than one record has none; a trailing
// partial record is ignored, so the candidate is always a whole record.
bool findCandidate(uint64_t key, BookEntry* found, long* index) {
    BookEntry candidate = {};
    bool haveCandidate = false;
    long hi = 0;
    if (fseek(bookFile, -BOOK_ENTRY_BYTES, SEEK_END) == 0) {
        const long lastOffset = ftell(bookFile);
        if (lastOffset >= 0) {
            hi = lastOffset / BOOK_ENTRY_BYTES;
            haveCandidate = readBookRecord(bookFile, hi, &candidate) == 0;
            long lo = -1;
            while (haveCandidate && hi - lo != 1) {
                const long mid = (lo + hi) / 2;
                BookEntry probe;
                if (readBookRecord(bookFile, mid, &probe) != 0) {
                    haveCandidate = false;
                } else if (probe.key < key) {
                    lo = mid;
                } else {
                    candidate = probe;
                    hi = mid;
                }
            }
        }
    }
    *found = candidate;
    *index = hi;
    return haveCandidate;
}

}  // namespace

void openBook() {
    closeBook();
    bookFile = fopen("book.bin", "rb");
    if (bookFile) snprintf(openedPath, sizeof openedPath, "%s", "book.bin");
}

bool openBookFile(const char* path) {
    closeBook();
    bookFile = fopen(path, "rb");
    if (!bookFile) return false;
    // A file that holds not even one whole record (a directory, an empty or
    // unreadable file) is no book.
    BookEntry first;
    if (readBookEntry(bookFile, &first) != 0) {
        closeBook();
        return false;
    }
    snprintf(openedPath, sizeof openedPath, "%s", path);
    return true;
}

void closeBook() {
    if (bookFile) fclose(bookFile);
    bookFile = nullptr;
    openedPath[0] = 0;
}

const char* bookPath() { return openedPath; }

int readBookEntry(FILE* file, BookEntry* entry) {
    unsigned char bytes[BOOK_ENTRY_BYTES];
    if (fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return 1;
    uint64_t key = 0;
    for (int i = 0; i < 8; i++) key = key << 8 | bytes[i];
    entry->key = key;
    entry->move = uint16_t(bytes[8] << 8 | bytes[9]);
    entry->weight = uint16_t(bytes[10] << 8 | bytes[11]);
    entry->learn = uint32_t(bytes[12]) << 24 | uint32_t(bytes[13]) << 16 | uint32_t(bytes[14]) << 8 | bytes[15];
    return 0;
}

int compareBookWeight(const BookEntry& a, const BookEntry& b) { return int(b.weight) - int(a.weight); }

Move bookMoveToMove(const uint64_t* board, const uint64_t* pieces, uint16_t polyglotMove) {
    if (polyglotMove == 0) return 0;
    const int from = (polyglotMove >> 6) & 63, promotion = (polyglotMove >> 12) & 7;
    int to = polyglotMove & 63;
    // An empty from-square gives piece EMPTY: a word no generated move equals.
    const int piece = int(pieces[from]);
    const uint64_t rights = board[BOARD_RIGHTS] & 15;
    const int distance = from > to ? from - to : to - from;
    if (piece == KING && (distance == 3 || distance == 4)) {
        to = castlingDestination(from, to);
        return packMove(uint64_t(from), uint64_t(to), uint64_t(to), KING, KING, EMPTY, rights);
    }
    const int newPiece = piece == PAWN && promotion ? PromotionPiece[promotion] : piece;
    const int captureSquare = piece == PAWN && pieces[to] == EMPTY ? pawnCaptureSquare(board, from, to) : to;
    return packMove(uint64_t(from), uint64_t(to), uint64_t(captureSquare), uint64_t(piece), uint64_t(newPiece),
                    pieces[captureSquare], rights);
}

int listBookMoves(uint64_t* board, uint64_t* pieces, int side, Move lastMove, BookChoice* choices, int max) {
    if (!bookFile || Castling.chess960) return 0;
    const uint64_t key = positionKey(board, side, lastMove);
    BookEntry entry;
    long index = 0;
    if (!findCandidate(key, &entry, &index) || entry.key != key) return 0;
    int count = 0;
    for (;;) {
        if (entry.move && count < max) choices[count++] = {bookMoveToMove(board, pieces, entry.move) & MOVE_IDENTITY_MASK, entry.weight};
        if (count == max || fseek(bookFile, (++index) * BOOK_ENTRY_BYTES, SEEK_SET) != 0 ||
            readBookEntry(bookFile, &entry) != 0 || entry.key != key)
            return count;
    }
}

Move probeBook(uint64_t* board, uint64_t* pieces, int side, Move lastMove) {
    // The book holds chess positions: a Chess960 game, even from chess's
    // own start, is played without it.
    if (Castling.chess960) return 0;
    const uint64_t key = positionKey(board, side, lastMove);
    if (!bookFile) {
        if (debugLinesShown) fputs(bookTurnedOff ? "# book off (--no-book)\n" : "# no book.bin found\n", stdout);
        fflush(stdout);
        return 0;
    }

    BookEntry candidate = {};
    long hi = 0;
    const bool haveCandidate = findCandidate(key, &candidate, &hi);
    if (!haveCandidate || candidate.key != key) {
        if (debugLinesShown) printf("# No Scuh Book-KEY: %llu\n", (unsigned long long)key);
        fflush(stdout);
        return 0;
    }

    // Only the first BOOK_MAX_ENTRIES records of the position take part. Of
    // equally heavy records the first in the file is played, so a book decides
    // its own choice among them.
    BookEntry best = candidate;
    if (fseek(bookFile, (hi + 1) * BOOK_ENTRY_BYTES, SEEK_SET) == 0) {
        BookEntry next;
        for (int held = 1; held < BOOK_MAX_ENTRIES && readBookEntry(bookFile, &next) == 0 && next.key == key; held++)
            if (compareBookWeight(best, next) > 0) best = next;
    }
    if (best.weight == 0) return 0;
    const Move move = bookMoveToMove(board, pieces, best.move) & MOVE_IDENTITY_MASK;
    if (debugLinesShown) {
        printf("# Bookmove:");
        printMove(move);
    }
    return move;
}
