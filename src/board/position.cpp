/*
 * Rebuilds the global game position from a setboard line and prints a board as a text diagram.
 * readPosition clears the board words and the piece map, has readPlacement add the pieces, then
 * sets the rights and the side to move; the key comes last because it is computed from the
 * finished position. Colour sets, piece sets and piece map describe the same squares, so they are
 * written together.
 */
#include "board/position.h"

#include <cstdio>
#include <cstring>

#include "board/castling.h"
#include "board/game.h"
#include "board/zobrist.h"

namespace {

// The position of a character decides its meaning: 2-7 white pieces (the
// piece code), 10-15 black pieces (code + 8), 16 next rank, 17-24 empty squares.
const char PlacementAlphabet[] = "  PNBRQK  pnbrqk/12345678";

}  // namespace

bool debugLinesShown = true;

void resetDebugLines() { debugLinesShown = true; }

void readPlacement(const char* placement, uint64_t* board, uint64_t* pieces) {
    // rankBase is the a-file square of the current rank, starting at a8 (56); ranksToCome is 0 on
    // the first rank.
    int rankBase = 56, file = 0, ranksToCome = 7;
    for (const char* c = placement; *c; c++) {
        const char* found = strchr(PlacementAlphabet, *c);
        int code = found ? int(found - PlacementAlphabet) : -1;
        if (code == 16) {
            rankBase -= 8;
            file = 0;
            ranksToCome--;
            if (rankBase < 0) return;
            continue;
        }
        if (code >= 17 && code <= 24) {
            file += code - 16;
        } else if ((code >= 2 && code <= 7) || (code >= 10 && code <= 15)) {
            if (file < 8) {
                // In 8/3n4 the slash lowers rankBase to 48 and the 3 moves file to 3; n has code
                // 11, so a black KNIGHT (3) lands on 51, d7.
                int colour = code < 8 ? WHITE : BLACK, piece = code < 8 ? code : code - 8, square = rankBase + file;
                board[colour] |= SetMask[square];
                board[piece] |= SetMask[square];
                pieces[square] = uint64_t(piece);
            }
            file++;
        } else {
            continue;
        }
        if (ranksToCome == 0 && file == 8) return;
    }
}

void readPosition(const char* text) {
    char placement[256] = "", castling[256] = "-", enPassant[256] = "-";
    char side = 0;
    int halfmoves = 0, fullmoves = 0;
    // sscanf stops at the first field it cannot match, so a short line keeps the defaults above:
    // no rights, no en passant.
    sscanf(text, "setboard %255s %c %255s %255s %i %i", placement, &side, castling, enPassant, &halfmoves, &fullmoves);

    // readPlacement writes occupied squares only, so the others must already hold EMPTY.
    for (int s = 0; s < 64; s++) gamePieces[s] = EMPTY;
    for (int w = 0; w < BOARD_WORDS; w++) gameBoard[w] = 0;
    useChessCastling();  // a Chess960 set-up puts its own rules in force afterwards
    readPlacement(placement, gameBoard, gamePieces);

    // Castle rights by fixed position: "KQkq", with any other character for an absent right.
    const char RightLetters[4] = {'K', 'Q', 'k', 'q'};
    size_t castlingLength = strlen(castling);
    // K--q sets bits 0 and 3, giving 9.
    for (size_t i = 0; i < 4 && i < castlingLength; i++)
        if (castling[i] == RightLetters[i]) gameBoard[BOARD_RIGHTS] |= 1u << i;

    if (side == 'w' || side == 'W') sideToMove = WHITE;
    if (side == 'b' || side == 'B') sideToMove = BLACK;

    uint64_t key = positionKey(gameBoard, sideToMove, 0);
    // The en-passant field only adds its key, when a pawn of the side to move
    // stands ready to capture; a field that names no square is ignored.
    if (enPassant[0] >= 'a' && enPassant[0] <= 'h' && enPassant[1] >= '1' && enPassant[1] <= '8') {
        int square = (enPassant[0] - 'a') + 8 * (enPassant[1] - '1');
        int rank = sideToMove == WHITE ? 4 : 3;
        // The squares a capturing pawn would come from: for White and d6 (43), c5 (34) and e5
        // (36). The rank test in pawnOn rejects steps that wrap round the board's edge: a6 (40)
        // minus 9 is h4 (31).
        int left = sideToMove == WHITE ? square - 9 : square + 7, right = sideToMove == WHITE ? square - 7 : square + 9;
        uint64_t ownPawns = gameBoard[sideToMove] & gameBoard[PAWN];
        auto pawnOn = [&](int s) { return s >= 0 && s < 64 && rankOf(s) == rank && (ownPawns & SetMask[s]); };
        if (pawnOn(left) || pawnOn(right)) key ^= KeyTable[KEY_EN_PASSANT + fileOf(square)];
    }
    gameBoard[BOARD_KEY] = key;
    GameHistory[gamePly] = key;
}

void printBoard(const uint64_t* board, const uint64_t* pieces) {
    if (!debugLinesShown) return;
    const char WhiteLetters[] = "  PNBRQK-", BlackLetters[] = "  pnbrqk-";
    fputs("###ABCDEFGH###\n", stdout);
    for (int rank = 7; rank >= 0; rank--) {
        char line[16];
        int n = snprintf(line, sizeof line, "#%i ", rank + 1);
        for (int file = 0; file < 8; file++) {
            int s = 8 * rank + file;
            // Larger codes are cut to EMPTY, the last index of the letter strings.
            int piece = int(pieces[s]) <= EMPTY ? int(pieces[s]) : EMPTY;
            line[n++] = (board[WHITE] & SetMask[s])   ? WhiteLetters[piece]
                        : (board[BLACK] & SetMask[s]) ? BlackLetters[piece]
                                                      : '-';
        }
        line[n++] = '\n';
        line[n] = 0;
        fputs(line, stdout);
    }
    fflush(stdout);
}
