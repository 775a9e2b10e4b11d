// Game commands: new, setboard, usermove and the engine's answer, go, force,
// memory, result.
#pragma once

#include "board/types.h"

void newCommand(const char* line);
void setboardCommand(const char* line);
void usermoveCommand(const char* line);
void goCommand(const char* line);
void forceCommand(const char* line);
void memoryCommand(const char* line);
void resultCommand(const char* line);

// The front-end mode's game commands: go moves at any time, setboard keeps
// force mode and reads castling and en passant as standard FEN, undo and
// remove take back one and two plies (never past the last set-up).
void xboardGoCommand(const char* line);
void xboardSetboardCommand(const char* line);
void undoCommand(const char* line);
void removeCommand(const char* line);

// The user's move word as a legal move of the game position, or 0.
Move legalUserMove(const char* word);

// One ply further in the game, keeping gamePly inside the history window.
void advanceGamePly();
