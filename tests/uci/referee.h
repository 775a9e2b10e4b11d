// The match's referee: a game from the initial position or a FEN, every move
// checked against the reference board's legal moves, and the end of the game
// as an arbiter sees it: mate, stalemate, the fifty-move rule, threefold
// repetition, a position in which neither side can mate. The moves are also
// written in standard algebraic notation for the PGN.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "reference_board.h"

const std::string INITIAL_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The Chess960 start position of its number (0 to 959, 518 the initial
// position of chess) by the standard numbering: the number's digits in bases
// 4, 4, 6 and 10 place the light bishop, the dark bishop, the queen on the
// free squares and the pair of knights; rook, king and rook take the three
// squares left.
inline std::string chess960Fen(int number) {
    std::string rank(8, '-');
    rank[size_t(2 * (number % 4) + 1)] = 'B', number /= 4;
    rank[size_t(2 * (number % 4))] = 'B', number /= 4;
    auto placeOnFree = [&](int nth, char piece) {
        for (char& c : rank)
            if (c == '-' && nth-- == 0) {
                c = piece;
                return;
            }
    };
    placeOnFree(number % 6, 'Q'), number /= 6;
    const int knights[10][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
    placeOnFree(knights[number][1], 'N');  // the second first, so that the first's count stands
    placeOnFree(knights[number][0], 'N');
    for (char piece : {'R', 'K', 'R'}) placeOnFree(0, piece);
    std::string black = rank;
    for (char& c : black) c = char(std::tolower(static_cast<unsigned char>(c)));
    return black + "/pppppppp/8/8/8/8/PPPPPPPP/" + rank + " w KQkq - 0 1";
}

// A Chess960 castling field: Shredder letters (the rook's file, capital for
// White) or X-FEN's KQkq (the outermost rook on that side of the king), each
// right's king and rook on their first rank; "" or what is wrong.
inline std::string readCastling960(const std::string& field, RefBoard& b) {
    for (char c : field) {
        const int side = std::islower(static_cast<unsigned char>(c)) ? 1 : 0, rank = side ? 56 : 0;
        const char letter = char(std::tolower(static_cast<unsigned char>(c)));
        const int king = kingSquare(b, side);
        if (king / 8 * 8 != rank) return std::string("castling right ") + c + " without its king on the first rank";
        int rook = -1;
        if (letter == 'k' || letter == 'q')
            for (int s = letter == 'k' ? rank + 7 : rank; s != king && rook < 0; s += letter == 'k' ? -1 : 1)
                if (b.square[s] == pieceOf(side, 'r')) rook = s;
        if (letter >= 'a' && letter <= 'h' && b.square[rank + letter - 'a'] == pieceOf(side, 'r'))
            rook = rank + letter - 'a';
        if (rook < 0 || rook == king) return std::string("castling right ") + c + " without its rook";
        const int right = 2 * side + (rook < king);
        if (b.rights[right]) return std::string("castling right ") + c + " twice on one side";
        b.rights[right] = true;
        b.castleRook[right] = rook;
    }
    return "";
}

// A FEN read strictly; "" when it is a chess position, else what is wrong.
// The castling letters are those of standard FEN (or of Chess960, which see);
// a right whose king or rook is not at home is an error, an en-passant square
// only an empty one behind a pawn that can just have made its double step.
inline std::string readFen(const std::string& fen, RefBoard& b, int& fullmove, bool chess960 = false) {
    b = RefBoard();
    b.chess960 = chess960;
    std::fill(b.square, b.square + 64, '-');
    std::istringstream in(fen);
    std::string placement, side, castling = "-", passant = "-";
    int halfmoves = 0;
    fullmove = 1;
    if (!(in >> placement >> side)) return "fewer than two fields";
    in >> castling >> passant;
    if (in >> halfmoves) in >> fullmove;
    int rank = 7, file = 0;
    for (char c : placement) {
        if (c == '/') {
            if (file != 8 || rank == 0) return "a rank of other than eight squares";
            rank--, file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
        } else if (std::string("PNBRQKpnbrqk").find(c) != std::string::npos && file < 8) {
            if (kindOf(c) == 'p' && (rank == 0 || rank == 7)) return "a pawn on the first or last rank";
            b.square[rank * 8 + file++] = c;
        } else {
            return std::string("an unexpected '") + c + "' in the placement";
        }
        if (file > 8) return "a rank of more than eight squares";
    }
    if (rank != 0 || file != 8) return "not eight ranks of eight squares";
    if (side != "w" && side != "b") return "side to move neither w nor b";
    b.side = side == "b";
    if (std::count(b.square, b.square + 64, 'K') != 1 || std::count(b.square, b.square + 64, 'k') != 1)
        return "not one king a side";
    if (castling != "-" && chess960) {
        const std::string error = readCastling960(castling, b);
        if (!error.empty()) return error;
    } else if (castling != "-") {
        for (char c : castling) {
            const size_t i = std::string("KQkq").find(c);
            if (i == std::string::npos) return "castling field not of KQkq";
            if (b.square[KingHome[i]] != (i < 2 ? 'K' : 'k') || b.square[RookHome[i]] != (i < 2 ? 'R' : 'r'))
                return std::string("castling right ") + c + " without its king and rook at home";
            b.rights[i] = true;
        }
    }
    if (passant != "-") {
        if (passant.size() != 2 || passant[0] < 'a' || passant[0] > 'h' || passant[1] != (b.side ? '3' : '6'))
            return "en-passant square not on the sixth rank of the side to move";
        b.enPassant = squareOf(passant, 0);
        const int pawn = b.enPassant + (b.side ? 8 : -8);
        if (b.square[b.enPassant] != '-' || b.square[pawn] != pieceOf(b.side ^ 1, 'p'))
            return "en-passant square with no pawn that just moved past it";
    }
    if (halfmoves < 0 || fullmove < 1) return "negative move counters";
    b.halfmoves = halfmoves;
    RefBoard other = b;
    other.side ^= 1;
    if (inCheck(other)) return "the side not to move is in check";
    return "";
}

// True when no sequence of legal moves can mate: no pawn, rook or queen, and
// at most one minor piece, or bishops alone all on squares of one colour.
inline bool noMatingMaterial(const RefBoard& b) {
    int minors = 0;
    bool knights = false, light = false, dark = false;
    for (int s = 0; s < 64; s++) {
        const char kind = kindOf(b.square[s]);
        if (kind == 'p' || kind == 'r' || kind == 'q') return false;
        if (kind == 'n') knights = true, minors++;
        if (kind == 'b') ((s % 8 + s / 8) % 2 ? light : dark) = true, minors++;
    }
    return minors <= 1 || (!knights && !(light && dark));
}

// True when the side has material to mate with against the other's (a lone
// king, or a king and one minor piece against a lone king, has none): the
// arbiter's rule for a flag fall.
inline bool canMate(const RefBoard& b, int side) {
    int ours = 0, theirs = 0;
    bool heavy = false;
    for (int s = 0; s < 64; s++) {
        const char c = b.square[s];
        if (c == '-' || kindOf(c) == 'k') continue;
        (colourOf(c) == side ? ours : theirs)++;
        if (colourOf(c) == side && (kindOf(c) == 'p' || kindOf(c) == 'r' || kindOf(c) == 'q')) heavy = true;
    }
    return heavy || ours > 1 || (ours == 1 && theirs > 0);
}

// The move in standard algebraic notation; legal holds the position's legal moves.
inline std::string sanOf(const RefBoard& b, const std::vector<std::string>& legal, const std::string& move) {
    const int from = squareOf(move, 0), to = squareOf(move, 2);
    const char kind = kindOf(b.square[from]);
    std::string san;
    if (b.chess960 && kind == 'k' && b.square[to] == pieceOf(b.side, 'r')) {
        san = to > from ? "O-O" : "O-O-O";
    } else if (kind == 'k' && std::abs(to - from) == 2 && !b.chess960) {
        san = to > from ? "O-O" : "O-O-O";
    } else if (kind == 'p') {
        if (from % 8 != to % 8) san = std::string(1, move[0]) + "x";
        san += squareName(to);
        if (move.size() == 5) san += std::string("=") + char(std::toupper(static_cast<unsigned char>(move[4])));
    } else {
        san = std::string(1, char(std::toupper(static_cast<unsigned char>(kind))));
        bool rivals = false, sameFile = false, sameRank = false;
        for (const std::string& other : legal) {
            const int otherFrom = squareOf(other, 0);
            if (other == move || squareOf(other, 2) != to || kindOf(b.square[otherFrom]) != kind) continue;
            rivals = true;
            sameFile = sameFile || otherFrom % 8 == from % 8;
            sameRank = sameRank || otherFrom / 8 == from / 8;
        }
        if (rivals && (!sameFile || sameRank)) san += move[0];
        if (rivals && sameFile) san += move[1];
        if (b.square[to] != '-') san += "x";
        san += squareName(to);
    }
    const RefBoard after = applyMove(b, move);
    if (inCheck(after)) san += legalMoves(after).empty() ? "#" : "+";
    return san;
}

// A game as the arbiter keeps it.
struct RefereeGame {
    enum Ending { PLAYING, CHECKMATE, STALEMATE, FIFTY_MOVES, REPETITION, NO_MATERIAL };

    RefBoard board;
    std::string startFen;  // "" for the initial position
    int startFullmove = 1;
    std::vector<std::string> moves;  // every move from the start, UCI text
    std::vector<std::string> sans;
    std::vector<std::string> legal;  // the legal moves of the current position
    std::vector<std::string> keys;   // one for each position so far

    // From the initial position (fen "") or a FEN, of chess or of Chess960;
    // the FEN's error, or "".
    std::string start(const std::string& fen, bool chess960 = false) {
        std::string error;
        if (fen.empty())
            readFen(INITIAL_FEN, board, startFullmove, chess960);
        else
            error = readFen(fen, board, startFullmove, chess960);
        startFen = fen;
        moves.clear(), sans.clear(), keys.clear();
        settle();
        return error;
    }
    bool isLegal(const std::string& move) const { return contains(legal, move); }
    void play(const std::string& move) {
        sans.push_back(sanOf(board, legal, move));
        moves.push_back(move);
        board = applyMove(board, move);
        settle();
    }
    Ending ending() const {
        if (legal.empty()) return inCheck(board) ? CHECKMATE : STALEMATE;
        if (noMatingMaterial(board)) return NO_MATERIAL;
        if (board.halfmoves >= 100) return FIFTY_MOVES;
        if (std::count(keys.begin(), keys.end(), keys.back()) >= 3) return REPETITION;
        return PLAYING;
    }
    // The move number of the move about to be made.
    int fullmove() const { return startFullmove + (int(moves.size()) + (startSide() == 1)) / 2; }
    int startSide() const { return (board.side + int(moves.size())) % 2; }

  private:
    // The legal moves and the key of the position reached: the squares, the
    // side to move, the castling rights and, only when some pawn can take
    // en passant, that square.
    void settle() {
        legal = legalMoves(board);
        std::string key(board.square, 64);
        key += char('0' + board.side);
        for (bool right : board.rights) key += right ? '1' : '0';
        for (const std::string& m : legal)
            if (squareOf(m, 2) == board.enPassant && kindOf(board.square[squareOf(m, 0)]) == 'p') {
                key += squareName(board.enPassant);
                break;
            }
        keys.push_back(key);
    }
};
