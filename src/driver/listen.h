// The front-end mode listens while the engine thinks. At every checkpoint of
// a search the waiting lines are looked at, oldest first: "quit" and the end
// of input end the process at once; "?" ends the engine's own search with the
// best move found so far; a line that changes the game (force, new, setboard,
// undo, remove, result, and in analysis or pondering every move) ends the
// search without a move and waits its turn; the lines that disturb nothing
// (time, otim, post, nopost, hard, easy, ".", hint, bk, and ping while the
// engine ponders or analyses) are carried out at once, while nothing older
// waits before them. Everything else waits for the search to end.
#pragma once

#include <string>

#include "board/types.h"
#include "engine/game.h"

enum SearchKind {
    THINKING,   // on the engine's own move
    PONDERING,  // on the opponent's time, on the reply the engine expects
    ANALYSING,  // in analysis mode, without end
};

extern bool analysisMode;  // "analyze" until "exit": moves are taken, none played
extern bool ponderingOn;   // "hard" until "easy"

// Set when a waiting line ended the last search without a move.
extern bool searchCancelled;

// The protocol's answer to a line too long to be read (driver/input.h).
void refuseOverlongLine(const std::string& line);

// think() (engine/game.h), listening for its kind: each search starts with no
// stop asked for and nothing cancelled. The console's searches come here as
// well, but nothing listens to them.
Decision thinkAs(SearchKind kind);
// The checkpoint listener of the mode's searches.
void listenWhileThinking();

// After each line the mode's command loop has carried out: analysis starts
// again on a new position, and after the engine's move it ponders.
void thinkOnWhileIdle();

// The engine has played a move of its own: pondering may follow.
void noteEngineMove();

// As a freshly started engine listens: no analysis, no pondering.
void resetListening();

// The mode's commands of thinking: "." in analysis prints the search's
// status line; analyze and exit enter and leave analysis; hard and easy turn
// pondering on and off; hint gives the move the engine expects; bk lists the
// book's moves.
void statusCommand(const char* line);
void analyzeCommand(const char* line);
void exitCommand(const char* line);
// exclude and include: the root moves of analysis (feature exclude=1).
void excludeCommand(const char* line);
void hardCommand(const char* line);
void easyCommand(const char* line);
void hintCommand(const char* line);
void bookCommand(const char* line);
