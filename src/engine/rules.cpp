#include "engine/rules.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "board/game.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "engine/game.h"

namespace {

constexpr uint64_t LIGHT_SQUARES = 0x55aa55aa55aa55aaull;
constexpr uint64_t FIRST_AND_LAST_RANKS = 0xff000000000000ffull;


// Eight ranks of eight files, of piece letters and counts of empty squares.
bool wellFormedPlacement(const std::string& placement) {
    int ranks = 1, files = 0;
    for (char c : placement) {
        if (c == '/') {
            if (files != 8) return false;
            ranks++;
            files = 0;
        } else if (c >= '1' && c <= '8') {
            files += c - '0';
        } else if (c && strchr("PNBRQKpnbrqk", c)) {
            files++;
        } else {
            return false;
        }
        if (files > 8) return false;
    }
    return ranks == 8 && files == 8;
}

// The letters of KQkq, each once, in any order; a "-" stands for none, and
// may also stand in place of an absent right ("K-kq"). A Chess960 game also
// takes the rooks' file letters (Shredder's HAha, X-FEN's letters).
bool wellFormedCastling(const std::string& castling) {
    const char* letters = chess960Game ? "KQkqABCDEFGHabcdefgh-" : "KQkq-";
    if (castling.empty() || castling.size() > 4) return false;
    for (size_t i = 0; i < castling.size(); i++)
        if (!strchr(letters, castling[i]) || (castling[i] != '-' && castling.find(castling[i]) != i)) return false;
    return true;
}

bool wellFormedEnPassant(const std::string& square) {
    return square == "-" || (square.size() == 2 && square[0] >= 'a' && square[0] <= 'h' &&
                             (square[1] == '3' || square[1] == '6'));
}

bool isCount(const std::string& field) {
    if (field.empty() || field.size() > 9) return false;
    for (char c : field)
        if (!isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Positions since the last capture or pawn move with the side to move of
// the game position, the game position's own key among them, up to the last set-up.
int occurrencesOfGamePosition() {
    const uint64_t key = positionKey(gameBoard, sideToMove, lastMove);
    const int oldest = gamePly - halfmoveClock > 0 ? gamePly - halfmoveClock : 0;
    int seen = 1;
    for (int ply = gamePly - 2; ply >= oldest; ply -= 2) seen += GameHistory[ply] == key;
    return seen;
}

bool insufficientMaterial() {
    const uint64_t* b = gameBoard;
    if (b[PAWN] | b[ROOK] | b[QUEEN]) return false;
    const uint64_t minors = b[KNIGHT] | b[BISHOP];
    if (popCount(minors) <= 1) return true;
    return !b[KNIGHT] && ((b[BISHOP] & LIGHT_SQUARES) == 0 || (b[BISHOP] & ~LIGHT_SQUARES) == 0);
}

}  // namespace

std::vector<std::string> fieldsOf(const char* text) {
    std::vector<std::string> fields;
    for (const char* c = text; *c;) {
        while (*c && isspace(static_cast<unsigned char>(*c))) c++;
        const char* start = c;
        while (*c && !isspace(static_cast<unsigned char>(*c))) c++;
        if (c > start) fields.emplace_back(start, c);
    }
    return fields;
}

bool isChessPosition(const char* line) {
    const std::vector<std::string> f = fieldsOf(line);
    // setboard, placement and side; castling, en passant and the two counts
    // where the set-up gives them (a missing field counts as none).
    if (f.size() < 3 || f.size() > 7 || f[0] != "setboard") return false;
    if (!wellFormedPlacement(f[1]) || (f[2] != "w" && f[2] != "b")) return false;
    if (f.size() > 3 && !wellFormedCastling(f[3])) return false;
    if (f.size() > 4 && !wellFormedEnPassant(f[4])) return false;
    for (size_t i = 5; i < f.size(); i++)
        if (!isCount(f[i])) return false;

    Board board = {};
    PieceMap pieces;
    for (uint64_t& p : pieces) p = EMPTY;
    readPlacement(f[1].c_str(), board, pieces);
    const int side = f[2] == "w" ? WHITE : BLACK;
    for (int colour = WHITE; colour <= BLACK; colour++)
        if (popCount(board[colour] & board[KING]) != 1) return false;
    if (board[PAWN] & FIRST_AND_LAST_RANKS) return false;
    return !inCheck(board, side ^ 1);
}

GameEnd gameEnd(bool drawsByRule) {
    if (!hasLegalMove(gameBoard, gamePieces, sideToMove, lastMove)) {
        if (!inCheck(gameBoard, sideToMove)) return STALEMATE;
        return sideToMove == WHITE ? BLACK_MATES : WHITE_MATES;
    }
    if (!drawsByRule) return GAME_GOES_ON;
    if (halfmoveClock >= FIFTY_MOVE_PLIES) return FIFTY_MOVE_RULE;
    if (occurrencesOfGamePosition() >= 3) return THREEFOLD_REPETITION;
    if (insufficientMaterial()) return INSUFFICIENT_MATERIAL;
    return GAME_GOES_ON;
}
