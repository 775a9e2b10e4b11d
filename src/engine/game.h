// The game record and what every front end does with it: set up a position,
// judge and play the user's move, take plies back, think, play the engine's
// move. Nothing here prints: a front end prints the diagrams, the moves and
// the scores in its own form, and decides when the engine thinks.
#pragma once

#include "board/types.h"

// The move last made on the game board, 0 after a set-up: the previous move
// of the game position's key, generation and make (it decides en passant).
extern Move lastMove;
// Plies since the last capture or pawn move, for the fifty-move rule: the
// set-up's halfmove field (0 when it has none), then counted by every move.
extern int halfmoveClock;
// The fifty-move rule's count: a hundred plies without a capture or a pawn move.
constexpr int FIFTY_MOVE_PLIES = 100;
// Highest iteration of the engine's search ("sd"; perft's depth too).
constexpr int DEFAULT_SEARCH_DEPTH = 96;
extern int searchDepth;

// The game is Chess960 (a front end's choice): the initial position and every
// standard set-up put Chess960's castling in force (board/castling.h), read
// from their castling fields as Shredder or X-FEN letters, and the user's
// castling is the king taking its own rook, its two-square step, or O-O and
// O-O-O. False for chess, the engine's own game.
extern bool chess960Game;

// ---------------------------------------------------------------------------
// Set-up. Each starts a game: ply 0, no previous move, nothing to take back.

// The game position from text beginning with "setboard" (board/position.h),
// with its incremental score from the full evaluation. Touches neither the
// ply nor the previous move.
void setupPosition(const char* text);
// The initial position; all four castling rights.
void newGame();
// A set-up as the console reads it: castling by position ("K-kq"), no
// en-passant capture for the engine. The lawful rights that judge the user's
// castling come from the castling letters wherever they stand, and the
// en-passant square stays lawful for the user's first move.
void setUpGame(const char* line);
// A set-up read as standard FEN: castling by letter, kept only where king and
// rook stand on their squares (in a Chess960 game Shredder or X-FEN letters);
// the en-passant square as the opponent's double step that just passed it
// (when it can have), for the engine as for the user.
void setUpStandardGame(const char* line);

// ---------------------------------------------------------------------------
// Moves.

// The user's move word as a legal move of the game position, or 0.
Move legalUserMove(const char* word);
// Plays a move that legalUserMove returned; the other side is to move.
void playUserMove(Move m);

// The search's answer for the side to move, within the search's limits
// (search/limits.h), which the front end sets first: the move, 0 when there
// is none, and lastScore. Plays nothing.
struct Decision {
    Move move;
    int score;
};
Decision think();
// Plays the move think returned, in the position it thought about.
void playEngineMove(Move m);

// Takes back the newest ply; false when there is none since the set-up.
bool takeBackPly();

// The game record of a freshly started engine: no moves, all castling
// rights, the default depth.
void resetGameRecord();
