#include "engine/game.h"

#include <cstdio>
#include <cstring>

#include "board/castling.h"
#include "board/game.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "eval/evaluate.h"
#include "search/search.h"
#include "search/tt.h"

Move lastMove = 0;
bool chess960Game = false;
int halfmoveClock = 0;
int searchDepth = DEFAULT_SEARCH_DEPTH;

namespace {

// En-passant square named by the last set-up, good for the first move after
// it only; -1 when none. The engine's own search never sees it.
int setupEnPassantSquare = -1;

// Castling rights by the laws, kept for judging the user's castling: held at
// the start of the game or named by the set-up's castling field (by letter,
// as every FEN writer puts it), lost for good once the king or that rook
// leaves its square or is captured there. The engine's own rights bits, read
// by position from a set-up, are not touched.
int lawfulRights = CASTLE_WK | CASTLE_WQ | CASTLE_BK | CASTLE_BQ;

// What taking a ply back needs: the move, and what the record held before it.
struct PlyRecord {
    Move move;
    Move previousMove;
    uint64_t keyBefore;
    int lawfulRightsBefore;
    int setupEnPassantBefore;
    int halfmoveClockBefore;
};

// The plies since the last new or setboard, newest last; a game longer than
// this keeps only its latest plies for taking back.
constexpr int UNDO_CAPACITY = 1024;
PlyRecord UndoRecords[UNDO_CAPACITY];
int undoNewest = 0;  // index of the newest record
int undoCount = 0;   // records held

// When the game outgrows the history, its oldest keys are dropped: an even
// number, so the positions keep their side to move. Repetitions that far back
// go unseen. The table's entries carry absolute plies, so it starts afresh.
constexpr int HISTORY_SLIDE = 2048;

// Each castling right: its FEN letter, its bit, and the home squares of its
// king and rook.
struct CastleHome {
    char letter;
    int bit, colour, king, rook;
};
const CastleHome CastleHomes[4] = {{'K', CASTLE_WK, WHITE, 4, 7},
                                   {'Q', CASTLE_WQ, WHITE, 4, 0},
                                   {'k', CASTLE_BK, BLACK, 60, 63},
                                   {'q', CASTLE_BQ, BLACK, 60, 56}};

// The set-up's castling and en-passant fields, as text ("-" when missing).
void readSetupFields(const char* line, char castling[256], char enPassant[256]) {
    strcpy(castling, "-");
    strcpy(enPassant, "-");
    sscanf(line, "setboard %*s %*c %255s %255s", castling, enPassant);
}

// The square a field names (a-h, 1-8), or -1.
int namedSquare(const char* field) {
    if (field[0] < 'a' || field[0] > 'h' || field[1] < '1' || field[1] > '8') return -1;
    return (field[0] - 'a') + 8 * (field[1] - '1');
}

void readSetupRecords(const char* line) {
    char castling[256], enPassant[256];
    readSetupFields(line, castling, enPassant);
    lawfulRights = 0;
    for (const CastleHome& h : CastleHomes)
        if (strchr(castling, h.letter)) lawfulRights |= h.bit;
    setupEnPassantSquare = namedSquare(enPassant);
}

// The lawful rights a move through square takes away (from or to it).
int rightsLostAt(int square) {
    int lost = 0;
    for (const CastleHome& h : CastleHomes)
        if (square == h.king || square == h.rook) lost |= h.bit;
    return lost;
}

// Every set-up starts a game: ply 0, no previous move, nothing to take back,
// the fifty-move count from the set-up's halfmove field. A count past the
// rule's hundred plies means what a hundred means, and is kept there so that
// counting on from it cannot overflow.
void startRecord(const char* line) {
    undoCount = 0;
    gamePly = 0;
    lastMove = 0;
    halfmoveClock = 0;
    if (sscanf(line, "setboard %*s %*s %*s %*s %d", &halfmoveClock) != 1 || halfmoveClock < 0) halfmoveClock = 0;
    if (halfmoveClock > FIFTY_MOVE_PLIES) halfmoveClock = FIFTY_MOVE_PLIES;
}

bool isPromotionLetter(char c) { return c && strchr("qrbnQRBN", c); }

bool movesLeaveKingSafe(Move m) {
    makeMove(gameBoard, gamePieces, m, sideToMove, 0, 0);
    bool safe = !inCheck(gameBoard, sideToMove);
    unmakeMove(gameBoard, gamePieces, m, sideToMove, 0, 0);
    return safe;
}

bool pieceOn(int square, int colour, int piece) {
    return gamePieces[square] == uint64_t(piece) && (gameBoard[colour] & SetMask[square]);
}

bool ownPieceOn(int square, int piece) { return pieceOn(square, sideToMove, piece); }

bool isCastling(Move m) {
    return movePiece(m) == KING && moveNewPiece(m) == KING &&
           (moveTo(m) == moveFrom(m) + 2 || moveTo(m) + 2 == moveFrom(m));
}

// Castling judged by the laws of chess, on the board and by the lawful
// rights, whatever the engine's rights bits say: it reads a set-up's castling
// field by position and may hold fewer rights than the front end's position.
bool lawfulCastling(Move m) {
    const int k = sideToMove == WHITE ? 4 : 60, enemy = sideToMove ^ 1;
    if (moveFrom(m) != k || !ownPieceOn(k, KING) || inCheck(gameBoard, sideToMove)) return false;
    const int step = moveTo(m) == k + 2 ? 1 : moveTo(m) == k - 2 ? -1 : 0;
    if (!step) return false;
    const CastleHome& home = CastleHomes[2 * sideToMove + (step < 0)];
    if (!(lawfulRights & home.bit) || !ownPieceOn(home.rook, ROOK)) return false;
    for (int s = k + step; s != home.rook; s += step)
        if (gamePieces[s] != EMPTY) return false;
    return !squareAttacked(gameBoard, enemy, k + step) && !squareAttacked(gameBoard, enemy, k + 2 * step);
}

// One ply further in the game, keeping gamePly inside the history window.
void advanceGamePly() {
    gamePly++;
    if (gamePly <= GAME_PLY_LIMIT) return;
    memmove(GameHistory, GameHistory + HISTORY_SLIDE, sizeof(uint64_t) * size_t(gamePly + 1 - HISTORY_SLIDE));
    gamePly -= HISTORY_SLIDE;
    ttResize();
}

Move makeAndRecord(Move m) {
    undoNewest = (undoNewest + 1) % UNDO_CAPACITY;
    UndoRecords[undoNewest] = {m, lastMove, gameBoard[BOARD_KEY], lawfulRights, setupEnPassantSquare, halfmoveClock};
    if (undoCount < UNDO_CAPACITY) undoCount++;
    makeMove(gameBoard, gamePieces, m, sideToMove, 1, lastMove);
    lastMove = m;
    halfmoveClock = movePiece(m) == PAWN || moveCaptured(m) != EMPTY ? 0 : halfmoveClock + 1;
    setupEnPassantSquare = -1;
    lawfulRights &= ~(rightsLostAt(moveFrom(m)) | rightsLostAt(moveTo(m)));
    advanceGamePly();
    return m;
}

// The castling and en-passant fields as every FEN writer means them: rights
// by letter, kept only where king and rook stand on their squares, and the
// en-passant square as the opponent's double step that just passed it.
void readStandardFen(const char* line) {
    char castling[256], enPassant[256];
    readSetupFields(line, castling, enPassant);
    uint64_t rights = 0;
    if (chess960Game)
        rights = readChess960Castling(castling, gameBoard);
    else
        for (const CastleHome& h : CastleHomes)
            if (strchr(castling, h.letter) && pieceOn(h.king, h.colour, KING) && pieceOn(h.rook, h.colour, ROOK))
                rights |= uint64_t(h.bit);
    gameBoard[BOARD_RIGHTS] = rights;
    lawfulRights = int(rights);

    lastMove = 0;
    setupEnPassantSquare = -1;
    if (const int square = namedSquare(enPassant); square >= 0) {
        const int enemy = sideToMove ^ 1, ahead = sideToMove == WHITE ? -8 : 8;
        const bool passed = rankOf(square) == (sideToMove == WHITE ? 5 : 2) && gamePieces[square] == EMPTY &&
                            gamePieces[square - ahead] == EMPTY && pieceOn(square + ahead, enemy, PAWN);
        if (passed)
            lastMove = packMove(uint64_t(square - ahead), uint64_t(square + ahead), uint64_t(square + ahead), PAWN,
                                PAWN, EMPTY, rights);
    }
    gameBoard[BOARD_KEY] = positionKey(gameBoard, sideToMove, lastMove);
    GameHistory[gamePly] = gameBoard[BOARD_KEY];
}

// The castling of the right a Chess960 user's word names, if it names one:
// O-O or O-O-O (or with zeros), the king taking its own rook, or the king's
// two-square step to its target. Then true, with the generated castling in
// m, or 0 when that castling is not legal now.
bool namedChess960Castling(const char* word, Move* m) {
    int queenSide = -1;
    if (!strcmp(word, "O-O") || !strcmp(word, "0-0")) queenSide = 0;
    if (!strcmp(word, "O-O-O") || !strcmp(word, "0-0-0")) queenSide = 1;
    if (queenSide < 0 && strlen(word) == 4) {
        const int from = namedSquare(word), to = namedSquare(word + 2);
        for (int side = 0; side < 2 && from >= 0 && to >= 0; side++) {
            const int right = rightIndex(sideToMove, side);
            const CastlingPath& path = Castling.paths[right];
            const bool steps = to == path.kingTo && (to - from == 2 || from - to == 2);
            if ((gameBoard[BOARD_RIGHTS] & (1u << right)) && from == path.kingFrom && (to == path.rookFrom || steps))
                queenSide = side;
        }
    }
    if (queenSide < 0) return false;
    *m = 0;
    Move list[MAX_MOVES];
    const int count = generateMoves(gameBoard, gamePieces, list, sideToMove, lastMove);
    for (int i = 0; i < count; i++)
        if (isChess960Castling(list[i]) &&
            chess960CastlingRight(list[i], sideToMove) == rightIndex(sideToMove, queenSide))
            *m = list[i] & MOVE_BODY_MASK;
    return true;
}

}  // namespace

Move legalUserMove(const char* word) {
    if (Move castling = 0; chess960Game && namedChess960Castling(word, &castling)) return castling;
    const size_t length = strlen(word);
    if (length < 4 || length > 5 || (length == 5 && !isPromotionLetter(word[4]))) return 0;
    const Move m = parseUserMove(word);
    if (!m) return 0;
    // A promotion letter belongs to a pawn reaching the last rank and nothing
    // else: b1c3n or a1a8r are no moves, even where the letter names the piece.
    const bool promotes = movePiece(m) == PAWN && (rankOf(moveTo(m)) == 7 || rankOf(moveTo(m)) == 0);
    if (length == 5 && !promotes) return 0;
    if (!chess960Game && isCastling(m)) return lawfulCastling(m) ? m : 0;

    Move list[MAX_MOVES];
    // The user may promote to any piece.
    const int count = generateLawfulMoves(gameBoard, gamePieces, list, sideToMove, lastMove);
    for (int i = 0; i < count; i++) {
        const Move legal = list[i] & MOVE_BODY_MASK;
        if (sameMove(legal, m)) return legal;
    }
    // En passant right after a set-up that named the square is lawful for the user.
    if (setupEnPassantSquare >= 0 && moveTo(m) == setupEnPassantSquare && movePiece(m) == PAWN &&
        moveNewPiece(m) == PAWN && ownPieceOn(moveFrom(m), PAWN) && moveCaptured(m) == PAWN &&
        moveCaptureSquare(m) != moveTo(m) && (gameBoard[sideToMove ^ 1] & SetMask[moveCaptureSquare(m)]) &&
        (LeaperFrom[sideToMove == WHITE ? LEAP_WHITE_ATTACK : LEAP_BLACK_ATTACK][moveFrom(m)] & SetMask[moveTo(m)]) &&
        movesLeaveKingSafe(m))
        return m;
    return 0;
}

void setupPosition(const char* text) {
    readPosition(text);
    const int score = evaluate(gameBoard, gamePieces, sideToMove, inCheck(gameBoard, sideToMove), 0);
    gameBoard[BOARD_SCORE] = uint64_t(int64_t(int16_t(score)));
}

void newGame() {
    setupPosition(INITIAL_POSITION);
    setupEnPassantSquare = -1;
    lawfulRights = CASTLE_WK | CASTLE_WQ | CASTLE_BK | CASTLE_BQ;
    startRecord(INITIAL_POSITION);
    if (chess960Game) readStandardFen(INITIAL_POSITION);  // the classical start under Chess960's castling
}

void setUpGame(const char* line) {
    setupPosition(line);
    readSetupRecords(line);
    startRecord(line);
}

void setUpStandardGame(const char* line) {
    setUpGame(line);
    readStandardFen(line);
}

bool takeBackPly() {
    if (undoCount == 0) return false;
    const PlyRecord& r = UndoRecords[undoNewest];
    undoNewest = (undoNewest + UNDO_CAPACITY - 1) % UNDO_CAPACITY;
    undoCount--;
    sideToMove ^= 1;
    unmakeMove(gameBoard, gamePieces, r.move, sideToMove, 1, r.keyBefore);
    lastMove = r.previousMove;
    lawfulRights = r.lawfulRightsBefore;
    setupEnPassantSquare = r.setupEnPassantBefore;
    halfmoveClock = r.halfmoveClockBefore;
    gamePly--;
    return true;
}

void playUserMove(Move m) {
    GameHistory[gamePly] = positionKey(gameBoard, sideToMove, lastMove);
    makeAndRecord(m);
    sideToMove ^= 1;
}

Decision think() {
    GameHistory[gamePly] = positionKey(gameBoard, sideToMove, lastMove);
    rootQuietPlies = halfmoveClock;
    const Move m = rootSearch(gameBoard, gamePieces, sideToMove, searchDepth, lastMove);
    return {m, lastScore};
}

// The root search has left the position's key in GameHistory[gamePly].
void playEngineMove(Move m) {
    makeAndRecord(m);
    sideToMove ^= 1;
}

void resetGameRecord() {
    lastMove = 0;
    chess960Game = false;
    halfmoveClock = 0;
    searchDepth = DEFAULT_SEARCH_DEPTH;
    setupEnPassantSquare = -1;
    lawfulRights = CASTLE_WK | CASTLE_WQ | CASTLE_BK | CASTLE_BQ;
    undoNewest = undoCount = 0;
}
