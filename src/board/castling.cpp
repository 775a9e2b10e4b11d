/*
 * Fills the global Castling table from fixed chess rules or a Chess960 set-up, and plays and takes
 * back castlings whose move word names the rook's target. readChess960Castling turns a castling
 * field into king and rook squares, has useChess960Castling build the table from them, and returns
 * the matching rights bits. Make and unmake read the rook's starting square from that table, not
 * from the word, so the table must not change between the two.
 */
#include "board/castling.h"

#include <cstring>

#include "board/makemove.h"
#include "board/zobrist.h"

namespace {

constexpr uint64_t bit(int square) { return 1ull << square; }

// Chess: the king's word of two squares; the squares between king and rook
// empty; those and the rook's unattacked (on the queen side the b-file
// square too, which the king never crosses), or by the laws only the two
// squares the king crosses and reaches.
constexpr CastlingPath chessPath(int base, bool queenSide, bool byTheLaws) {
    // For Black's queen side base is 56: king 60 to 58, rook 56 to 59, with 57, 58 and 59 empty.
    // The laws' test then covers 58 and 59, the console's 56 to 59.
    const int king = base + 4, kingTo = base + (queenSide ? 2 : 6), rook = base + (queenSide ? 0 : 7);
    const uint64_t between = queenSide ? bit(base + 1) | bit(base + 2) | bit(base + 3) : bit(base + 5) | bit(base + 6);
    const uint64_t kingPath = queenSide ? bit(base + 2) | bit(base + 3) : between;
    // The capture square equals the king's target, so isChess960Castling is false for this word
    // and makeMove moves the rook by its two-square rule.
    return CastlingPath{king,
                        kingTo,
                        rook,
                        base + (queenSide ? 3 : 5),
                        between,
                        byTheLaws ? kingPath : between | bit(rook),
                        packMove(uint64_t(king), uint64_t(kingTo), uint64_t(kingTo), KING, KING, EMPTY, 0)};
}

// Squares not named here keep a zero in rookRight, so a rook leaving them or a capture there
// clears no right.
constexpr CastlingRules chessRules(bool byTheLaws) {
    CastlingRules rules{};
    rules.paths[0] = chessPath(0, false, byTheLaws);
    rules.paths[1] = chessPath(0, true, byTheLaws);
    rules.paths[2] = chessPath(56, false, byTheLaws);
    rules.paths[3] = chessPath(56, true, byTheLaws);
    rules.rookRight[7] = CASTLE_WK;
    rules.rookRight[0] = CASTLE_WQ;
    rules.rookRight[63] = CASTLE_BK;
    rules.rookRight[56] = CASTLE_BQ;
    rules.kingHome[WHITE] = 4;
    rules.kingHome[BLACK] = 60;
    return rules;
}

constexpr CastlingRules CHESS_RULES = chessRules(false), LAWS_RULES = chessRules(true);
bool castlingByTheLaws = false;

// The squares from a to b, both included; the two share a rank.
uint64_t squaresFromTo(int a, int b) {
    uint64_t set = 0;
    for (int s = a < b ? a : b; s <= (a < b ? b : a); s++) set |= bit(s);
    return set;
}

int backRankBase(int colour) { return colour == WHITE ? 0 : 56; }

// The king of colour on its first rank, or -1.
int backRankKing(const uint64_t* board, int colour) {
    const uint64_t kings = board[colour] & board[KING] & (0xffull << backRankBase(colour));
    return kings ? lowestSquare(kings) : -1;
}

bool ownRookOn(const uint64_t* board, int colour, int square) { return board[colour] & board[ROOK] & bit(square); }

// The outermost own rook on the first rank beyond the king towards the h-file
// (or the a-file), or -1.
int outermostRook(const uint64_t* board, int colour, int king, bool queenSide) {
    const int base = backRankBase(colour);
    if (queenSide) {
        // Both scans run from the corner towards the king, so the first rook met is the outermost.
        for (int s = base; s < king; s++)
            if (ownRookOn(board, colour, s)) return s;
    } else {
        for (int s = base + 7; s > king; s--)
            if (ownRookOn(board, colour, s)) return s;
    }
    return -1;
}

// King and rook of colour off their squares, then onto the others: either
// may land where the other stood, or stay where it is.
void shiftKingAndRook(uint64_t* board, uint64_t* pieces, int colour, int kingOff, int rookOff, int kingOn, int rookOn) {
    // A king on 5 and a rook on 6 swap places when castling king side; clearing after setting
    // would wipe out a piece that had just landed.
    board[colour] &= ClearMask[kingOff] & ClearMask[rookOff];
    board[KING] &= ClearMask[kingOff];
    board[ROOK] &= ClearMask[rookOff];
    pieces[kingOff] = pieces[rookOff] = EMPTY;
    board[colour] |= SetMask[kingOn] | SetMask[rookOn];
    board[KING] |= SetMask[kingOn];
    board[ROOK] |= SetMask[rookOn];
    pieces[kingOn] = KING;
    pieces[rookOn] = ROOK;
}

}  // namespace

CastlingRules Castling = CHESS_RULES;

void useChessCastling() { Castling = castlingByTheLaws ? LAWS_RULES : CHESS_RULES; }

void castleByTheLaws(bool byTheLaws) {
    castlingByTheLaws = byTheLaws;
    // Under Chess960 rules only the flag changes; the next useChessCastling acts on it.
    if (!Castling.chess960) useChessCastling();
}

void useChess960Castling(const int kingSquare[2], const int rookSquare[4]) {
    CastlingRules rules{};
    rules.chess960 = true;
    for (int colour = WHITE; colour <= BLACK; colour++) {
        rules.kingHome[colour] = kingSquare[colour];
        for (int queenSide = 0; queenSide < 2; queenSide++) {
            const int right = rightIndex(colour, queenSide), rook = rookSquare[right], king = kingSquare[colour];
            // A skipped right keeps a zeroed path, so its bit must not be set in the board's
            // rights.
            if (rook < 0 || king < 0) continue;
            const int base = backRankBase(colour);
            CastlingPath& p = rules.paths[right];
            p.kingFrom = king;
            p.rookFrom = rook;
            p.kingTo = base + (queenSide ? 2 : 6);
            p.rookTo = base + (queenSide ? 3 : 5);
            // For a king on 1 and a rook on 0 going queen side, the king's span is 1 to 2 and the
            // rook's 0 to 3. Less their own squares, 2 and 3 must be empty, and only 2 unattacked.
            // A king already on its target leaves mustBeSafe empty.
            p.mustBeEmpty = (squaresFromTo(king, p.kingTo) | squaresFromTo(rook, p.rookTo)) & ~(bit(king) | bit(rook));
            p.mustBeSafe = squaresFromTo(king, p.kingTo) & ~bit(king);
            p.move = chess960CastlingMove(king, p.kingTo, p.rookTo);
            rules.rookRight[rook] = uint8_t(1u << right);
            // A pawn never stands on a first or last rank, so that entry of
            // the key table is free to mark the rook's square.
            const bool chessSquares = king == base + 4 && rook == base + (queenSide ? 0 : 7);
            // White's rook on 1 takes entry 65, Black's on 57 takes entry 57. castleRightsKey XORs
            // the mark in beside the right's own entry.
            rules.rookFileKey[right] = chessSquares ? 0 : KeyTable[64 * (colour == WHITE) + rook];
        }
    }
    Castling = rules;
}

uint64_t readChess960Castling(const char* field, const uint64_t* board) {
    const int kings[2] = {backRankKing(board, WHITE), backRankKing(board, BLACK)};
    int rooks[4] = {-1, -1, -1, -1};
    for (const char* c = field; *c; c++) {
        // A dash counts as White here but matches neither branch below, so it adds no right.
        const int colour = *c >= 'a' && *c <= 'z' ? BLACK : WHITE;
        const char letter = char(colour == BLACK ? *c - 'a' + 'A' : *c);
        const int king = kings[colour];
        if (king < 0) continue;
        if (letter == 'K' || letter == 'Q') {
            const bool queenSide = letter == 'Q';
            const int rook = outermostRook(board, colour, king, queenSide);
            if (rook >= 0) rooks[rightIndex(colour, queenSide)] = rook;
        } else if (letter >= 'A' && letter <= 'H') {
            // An f with the black king on 60 gives 56 + 5 = 61, beyond the king, hence right index
            // 2. A later letter for the same side replaces an earlier one.
            const int rook = backRankBase(colour) + (letter - 'A');
            if (rook != king && ownRookOn(board, colour, rook)) rooks[rightIndex(colour, rook < king)] = rook;
        }
    }
    useChess960Castling(kings, rooks);
    uint64_t rights = 0;
    // The bits come from the rooks found, not from the letters, so each one has a filled path in
    // Castling.
    for (int right = 0; right < 4; right++)
        if (rooks[right] >= 0) rights |= 1u << right;
    return rights;
}

void writeCastlingField(const uint64_t* board, uint64_t rights, bool shredder, char field[5]) {
    const char Letters[] = "KQkq";
    int n = 0;
    for (int right = 0; right < 4; right++) {
        if (!(rights & (1u << right))) continue;
        const int colour = right >> 1;
        const bool queenSide = right & 1;
        const CastlingPath& p = Castling.paths[right];
        // The board is searched as it stands now: with the right's rook on 5 and another own rook
        // on 7, K would name the wrong rook, so F is written.
        const bool named =
            Castling.chess960 && (shredder || outermostRook(board, colour, p.kingFrom, queenSide) != p.rookFrom);
        if (!named)
            field[n++] = Letters[right];
        else
            field[n++] = char((colour == WHITE ? 'A' : 'a') + fileOf(p.rookFrom));
    }
    if (!n) field[n++] = '-';
    field[n] = 0;
}

void makeChess960Castling(uint64_t* board, uint64_t* pieces, Move move, int colour, int update, Move previousMove) {
    const int kingFrom = moveFrom(move), kingTo = moveTo(move), rookTo = moveCaptureSquare(move);
    const int rookFrom = Castling.paths[chess960CastlingRight(move, colour)].rookFrom;
    const uint64_t oldRights = board[BOARD_RIGHTS];
    if (update) addScore(board, -pieceTerm(board, colour, KING, kingFrom));
    shiftKingAndRook(board, pieces, colour, kingFrom, rookFrom, kingTo, rookTo);
    board[BOARD_RIGHTS] = oldRights & ~uint64_t(ColourRights[colour]);
    if (update) {
        uint64_t key = board[BOARD_KEY] ^ KeyTable[KEY_WHITE_TO_MOVE];
        if (enPassantKeyApplies(board, colour, previousMove))
            key ^= KeyTable[KEY_EN_PASSANT + fileOf(moveTo(previousMove))];
        // A king or rook that stays where it is contributes two equal entries, which cancel under
        // XOR.
        key ^= movedPieceKey(KING, colour, kingFrom) ^ movedPieceKey(KING, colour, kingTo);
        key ^= movedPieceKey(ROOK, colour, rookFrom) ^ movedPieceKey(ROOK, colour, rookTo);
        // With all four rights held, White's castling takes them from 15 to 12; the XOR, 3,
        // selects just the two entries to remove.
        board[BOARD_KEY] = key ^ castleRightsKey(board[BOARD_RIGHTS] ^ oldRights);
        addScore(board, pieceTerm(board, colour, KING, kingTo));
    }
}

void unmakeChess960Castling(uint64_t* board, uint64_t* pieces, Move move, int colour, int update, uint64_t savedKey) {
    const int kingFrom = moveFrom(move), kingTo = moveTo(move), rookTo = moveCaptureSquare(move);
    const int rookFrom = Castling.paths[chess960CastlingRight(move, colour)].rookFrom;
    if (update) addScore(board, -pieceTerm(board, colour, KING, kingTo));
    shiftKingAndRook(board, pieces, colour, kingTo, rookTo, kingFrom, rookFrom);
    // The generator packed the rights from before the move into the word, so they come back
    // without recomputing.
    board[BOARD_RIGHTS] = uint64_t(moveCastleRights(move));
    if (update) {
        board[BOARD_KEY] = savedKey;
        addScore(board, pieceTerm(board, colour, KING, kingFrom));
    }
}
