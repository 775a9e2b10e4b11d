// Shared helpers of the unit tests.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>

#include "board/attacks.h"
#include "board/game.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "board/position.h"
#include "driver/mode.h"
#include "driver/selftest.h"
#include "engine/game.h"
#include "search/limits.h"

// The attack tables, and the console's thinking output as the search's report.
inline void initEngineTables() {
    static bool done = [] {
        initSliderTables();
        initLeaperTables();
        chooseMode(false);
        return true;
    }();
    (void)done;
}

// Sets up a FEN as a fresh game: ply 0, no previous move.
inline void setUpFen(const std::string& fen) {
    initEngineTables();
    gamePly = 0;
    lastMove = 0;
    setupPosition(("setboard " + fen).c_str());
}

inline std::string textOf(Move m) {
    char text[6];
    moveText(m, text);
    return text;
}

// The generated legal move of the game position with this text, or 0.
inline Move findMove(const std::string& text, Move previousMove = 0) {
    Move list[MAX_MOVES];
    int count = generateMoves(gameBoard, gamePieces, list, sideToMove, previousMove);
    for (int i = 0; i < count; i++)
        if (textOf(list[i]) == text) return list[i];
    return 0;
}

// Plays moves given as text on the game position with full update, as the driver does.
inline void playMoves(std::initializer_list<const char*> moves) {
    for (const char* text : moves) {
        Move m = findMove(text, lastMove);
        makeMove(gameBoard, gamePieces, m, sideToMove, 1, lastMove);
        lastMove = m;
        sideToMove ^= 1;
        gamePly++;
    }
}

// The leaves depth plies below the game position (0 or more) by the
// console's perft, which counts every position of the tree: the difference
// of two runs.
inline uint32_t countLeaves(int depth) {
    int saved = searchDepth;
    searchDepth = depth;
    nodeCount = 0;
    perft(gameBoard, gamePieces, sideToMove, 0, 0);
    uint32_t all = nodeCount;
    searchDepth = depth - 1;
    nodeCount = 0;
    if (depth > 0) perft(gameBoard, gamePieces, sideToMove, 0, 0);
    searchDepth = saved;
    return depth > 0 ? all - nodeCount : all;
}

// Board words and piece map agree with each other and with the invariants.
inline bool positionConsistent(const uint64_t* board, const uint64_t* pieces) {
    if (board[WHITE] & board[BLACK]) return false;
    uint64_t all = 0;
    for (int p = PAWN; p <= KING; p++) {
        if (all & board[p]) return false;
        all |= board[p];
    }
    if (all != (board[WHITE] | board[BLACK]) || board[BOARD_EMPTY_SLOT] != 0) return false;
    for (int s = 0; s < 64; s++) {
        int p = int(pieces[s]);
        if (p == EMPTY) {
            if (all & SetMask[s]) return false;
        } else if (p < PAWN || p > KING || !(board[p] & SetMask[s])) {
            return false;
        }
    }
    return true;
}
