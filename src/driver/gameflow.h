// Game commands: new, setboard, usermove and the engine's answer, go, force,
// memory, result. They print what the game's Part says: the diagrams, the
// move, the score line.
#pragma once

#include "board/types.h"

// While set the engine records moves but does not answer them.
extern int forceMode;
// Set once the engine has been asked to answer a usermove; the console's go
// starts no search while it is set.
extern int engineReplied;
// Set while the front end's last set-up was refused (xboard's setboard of no
// chess position): the front end's board is not the engine's, so the engine
// neither moves, nor takes a move, nor thinks, until a new game or a set-up
// it accepts.
extern bool setupRefused;

void newCommand(const char* line);
void setboardCommand(const char* line);
void usermoveCommand(const char* line);
// The user's move word: played and answered as usermove does.
void answerUserMove(const char* word);
// Two squares and at most one character more, or in a Chess960 game O-O or
// O-O-O: a word in the form of a move.
bool isMoveWord(const char* word);
// The engine's answer to the user's move, made on the board: printed as
// usermove prints it (diagram, move, score line, the end of the game if it came).
void printAnswer(Move reply);
void goCommand(const char* line);
void forceCommand(const char* line);
void memoryCommand(const char* line);
void resultCommand(const char* line);

// The front-end mode's game commands: go moves at any time, setboard keeps
// force mode and reads castling and en passant as standard FEN (and refuses
// what is no chess position, setupRefused), undo and remove take back one
// and two plies (never past the last set-up).
void xboardNewCommand(const char* line);
void xboardVariantCommand(const char* line);
void xboardGoCommand(const char* line);
void xboardSetboardCommand(const char* line);
void undoCommand(const char* line);
void removeCommand(const char* line);
// memory N in the mode: a table of at most N megabytes.
void xboardMemoryCommand(const char* line);

// The game flow of a freshly started engine: not in force mode, no answer given.
void resetGameFlow();
