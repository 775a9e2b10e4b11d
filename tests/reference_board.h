// The tests' own reference board: squares hold FEN letters, a move made
// without checks, every legal move as text and the "#" diagram, so that a
// session's walk knows what the engine must print. Each test file reads FEN
// the way the mode it tests does (fromFen stays there).
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

struct RefBoard {
    char square[64];
    int side = 0;                                   // 0 white, 1 black
    bool rights[4] = {false, false, false, false};  // K, Q, k, q as in FEN
    int enPassant = -1;                             // target square, -1 when none
    int halfmoves = 0;                              // plies since a capture or a pawn move
    // Chess960: castling from any king and rook squares of the first rank,
    // written as the king taking its own rook; castleRook holds each right's
    // rook square (those of chess otherwise).
    bool chess960 = false;
    int castleRook[4] = {7, 0, 63, 56};
};

inline int colourOf(char c) { return c == '-' ? -1 : std::isupper(static_cast<unsigned char>(c)) ? 0 : 1; }
inline char kindOf(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }
inline char pieceOf(int side, char kind) {
    return side == 0 ? char(std::toupper(static_cast<unsigned char>(kind))) : kind;
}
inline bool onBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }
inline std::string squareName(int s) { return {char('a' + s % 8), char('1' + s / 8)}; }
inline int squareOf(const std::string& text, size_t at) { return (text[at] - 'a') + 8 * (text[at + 1] - '1'); }

// The pieces of a FEN placement field on an emptied board; squares past the
// board's edge are passed over.
inline void placePieces(RefBoard& b, const std::string& placement) {
    std::fill(b.square, b.square + 64, '-');
    int rank = 7, file = 0;
    for (char c : placement) {
        if (c == '/')
            rank--, file = 0;
        else if (c >= '1' && c <= '8')
            file += c - '0';
        else if (onBoard(file, rank))
            b.square[rank * 8 + file++] = c;
    }
}

// Knight jumps, then the eight king steps (rook directions at even indices).
const int KnightJumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
const int KingSteps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
const int RookHome[4] = {7, 0, 63, 56}, KingHome[4] = {4, 4, 60, 60};  // K, Q, k, q

inline bool attacked(const RefBoard& b, int s, int by) {
    const int file = s % 8, rank = s / 8;
    auto holds = [&](int f, int r, char kind) {
        return onBoard(f, r) && colourOf(b.square[r * 8 + f]) == by && kindOf(b.square[r * 8 + f]) == kind;
    };
    const int pawnRank = by == 0 ? rank - 1 : rank + 1;
    if (holds(file - 1, pawnRank, 'p') || holds(file + 1, pawnRank, 'p')) return true;
    for (int i = 0; i < 8; i++) {
        if (holds(file + KnightJumps[i][0], rank + KnightJumps[i][1], 'n')) return true;
        const int df = KingSteps[i][0], dr = KingSteps[i][1];
        if (holds(file + df, rank + dr, 'k')) return true;
        for (int f = file + df, r = rank + dr; onBoard(f, r); f += df, r += dr) {
            if (b.square[r * 8 + f] == '-') continue;
            if (holds(f, r, 'q') || holds(f, r, i % 2 ? 'b' : 'r')) return true;
            break;
        }
    }
    return false;
}

// The move given as text, made without any check.
inline RefBoard applyMove(RefBoard b, const std::string& text) {
    const int from = squareOf(text, 0), to = squareOf(text, 2);
    const char piece = b.square[from];
    const bool pawn = kindOf(piece) == 'p';
    if (pawn && to % 8 != from % 8 && b.square[to] == '-') b.square[to + (b.side == 0 ? -8 : 8)] = '-';
    if (b.chess960 && kindOf(piece) == 'k' && b.square[to] == pieceOf(b.side, 'r')) {
        const int rank = from / 8 * 8, kingSide = to > from;
        b.square[from] = b.square[to] = '-';
        b.square[rank + (kingSide ? 6 : 2)] = piece;
        b.square[rank + (kingSide ? 5 : 3)] = pieceOf(b.side, 'r');
        b.enPassant = -1;
        b.halfmoves++;
        b.rights[2 * b.side] = b.rights[2 * b.side + 1] = false;
        b.side ^= 1;
        return b;
    }
    b.halfmoves = pawn || b.square[to] != '-' ? 0 : b.halfmoves + 1;
    if (kindOf(piece) == 'k' && std::abs(to - from) == 2 && !b.chess960) {
        const int rook = to > from ? from + 3 : from - 4;
        b.square[(from + to) / 2] = b.square[rook];
        b.square[rook] = '-';
    }
    b.square[to] = text.size() == 5 ? pieceOf(b.side, text[4]) : piece;
    b.square[from] = '-';
    b.enPassant = pawn && std::abs(to - from) == 16 ? (from + to) / 2 : -1;
    for (int i = 0; i < 4; i++)
        if (b.chess960 ? from == b.castleRook[i] || to == b.castleRook[i] || (kindOf(piece) == 'k' && i / 2 == b.side)
                       : from == RookHome[i] || to == RookHome[i] || from == KingHome[i])
            b.rights[i] = false;
    b.side ^= 1;
    return b;
}

inline int kingSquare(const RefBoard& b, int side) {
    for (int s = 0; s < 64; s++)
        if (b.square[s] == pieceOf(side, 'k')) return s;
    return -1;
}

inline bool inCheck(const RefBoard& b) {
    const int king = kingSquare(b, b.side);
    return king >= 0 && attacked(b, king, b.side ^ 1);
}

// The Chess960 castlings of the side to move, as the king taking its rook:
// every square between the king and its target and between the rook and its
// target empty but for those two, none that the king stands on or crosses
// (its start and target included) attacked. Its own rook cannot shield the
// king there, so the move's check for a king left in check finishes the job.
inline void castlings960(const RefBoard& b, std::vector<std::string>& moves) {
    const int us = b.side, king = kingSquare(b, us), rank = us == 0 ? 0 : 56;
    if (king < 0 || king / 8 * 8 != rank) return;
    for (int i = 2 * us; i < 2 * us + 2; i++) {
        const int rook = b.castleRook[i], kingSide = i % 2 == 0;
        if (!b.rights[i] || b.square[rook] != pieceOf(us, 'r') || (rook > king) != bool(kingSide)) continue;
        const int kingTo = rank + (kingSide ? 6 : 2), rookTo = rank + (kingSide ? 5 : 3);
        bool clear = true;
        for (int s = std::min({king, kingTo, rook, rookTo}); s <= std::max({king, kingTo, rook, rookTo}); s++) {
            const bool kingPath = s >= std::min(king, kingTo) && s <= std::max(king, kingTo);
            const bool rookPath = s >= std::min(rook, rookTo) && s <= std::max(rook, rookTo);
            if ((kingPath || rookPath) && s != king && s != rook && b.square[s] != '-') clear = false;
            if (kingPath && attacked(b, s, us ^ 1)) clear = false;
        }
        if (clear) moves.push_back(squareName(king) + squareName(rook));
    }
}

// Every legal move as text, castling by the rights of the laws: those of the
// set-up's castling field (by letter), lost once the king or the rook leaves
// its square or the rook is captured there. The engine reads a set-up's field
// by position and may castle in fewer cases; it never castles in more.
inline std::vector<std::string> legalMoves(const RefBoard& b) {
    std::vector<std::string> candidates;
    const int us = b.side, them = us ^ 1;
    auto add = [&](int from, int to) {
        const std::string text = squareName(from) + squareName(to);
        if (kindOf(b.square[from]) == 'p' && (to / 8 == 7 || to / 8 == 0))
            for (char letter : std::string("qrbn")) candidates.push_back(text + letter);
        else
            candidates.push_back(text);
    };
    for (int s = 0; s < 64; s++) {
        if (colourOf(b.square[s]) != us) continue;
        const int file = s % 8, rank = s / 8;
        const char kind = kindOf(b.square[s]);
        if (kind == 'p') {
            const int dir = us == 0 ? 1 : -1;
            if (onBoard(file, rank + dir) && b.square[s + 8 * dir] == '-') {
                add(s, s + 8 * dir);
                if (rank == (us == 0 ? 1 : 6) && b.square[s + 16 * dir] == '-') add(s, s + 16 * dir);
            }
            for (int df : {-1, 1}) {
                if (!onBoard(file + df, rank + dir)) continue;
                const int to = s + 8 * dir + df;
                const bool passant =
                    to == b.enPassant && b.square[to] == '-' && b.square[to - 8 * dir] == pieceOf(them, 'p');
                if (colourOf(b.square[to]) == them || passant) add(s, to);
            }
            continue;
        }
        for (int i = 0; i < 8; i++) {
            const int df = kind == 'n' ? KnightJumps[i][0] : KingSteps[i][0];
            const int dr = kind == 'n' ? KnightJumps[i][1] : KingSteps[i][1];
            if ((kind == 'r' && i % 2) || (kind == 'b' && !(i % 2))) continue;
            const bool slides = kind == 'b' || kind == 'r' || kind == 'q';
            for (int f = file + df, r = rank + dr; onBoard(f, r); f += df, r += dr) {
                if (colourOf(b.square[r * 8 + f]) == us) break;
                add(s, r * 8 + f);
                if (!slides || b.square[r * 8 + f] != '-') break;
            }
        }
    }
    if (b.chess960) castlings960(b, candidates);
    const int home = us == 0 ? 4 : 60;
    if (!b.chess960 && b.square[home] == pieceOf(us, 'k') && !attacked(b, home, them))
        for (int step : {1, -1}) {
            const int rook = step > 0 ? home + 3 : home - 4;
            if (!b.rights[2 * us + (step > 0 ? 0 : 1)]) continue;
            if (b.square[rook] != pieceOf(us, 'r')) continue;
            bool clear = true;
            for (int s = home + step; s != rook; s += step) clear = clear && b.square[s] == '-';
            if (clear && !attacked(b, home + step, them) && !attacked(b, home + 2 * step, them))
                candidates.push_back(squareName(home) + squareName(home + 2 * step));
        }
    std::vector<std::string> legal;
    for (const std::string& text : candidates) {
        const RefBoard after = applyMove(b, text);
        int king = -1;
        for (int s = 0; s < 64; s++)
            if (after.square[s] == pieceOf(us, 'k')) king = s;
        if (king < 0 || !attacked(after, king, them)) legal.push_back(text);
    }
    return legal;
}

inline bool contains(const std::vector<std::string>& list, const std::string& word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

inline std::string diagram(const RefBoard& b) {
    std::string text = "###ABCDEFGH###\n";
    for (int rank = 7; rank >= 0; rank--)
        text += "#" + std::to_string(rank + 1) + " " + std::string(b.square + rank * 8, 8) + "\n";
    return text;
}

// ---------------------------------------------------------------------------
// Reading the output.

struct Mismatch {
    std::string what;
};

class Cursor {
  public:
    explicit Cursor(const std::string& text, size_t from = 0) : text_(text), position_(from) {}
    size_t position() const { return position_; }
    bool atEnd() const { return position_ == text_.size(); }
    bool startsWith(const std::string& s) const { return text_.compare(position_, s.size(), s) == 0; }
    void expect(const std::string& s) {
        if (!startsWith(s)) throw Mismatch{"expected:\n" + s};
        position_ += s.size();
    }
    std::string line() {
        const size_t end = text_.find('\n', position_);
        if (end == std::string::npos) throw Mismatch{"expected a complete line"};
        std::string l = text_.substr(position_, end - position_);
        position_ = end + 1;
        return l;
    }
    std::string ahead() const { return text_.substr(position_, 600); }

  private:
    const std::string& text_;
    size_t position_;
};

const std::string Banner = "# Tarnok 0181 KW, a chess engine for xboard front ends and the console";
