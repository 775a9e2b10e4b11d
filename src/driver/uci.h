// The UCI mode: the Universal Chess Interface, the protocol most front ends,
// tournament managers and analysis tools speak. It shares little with the
// console's command set, so it has a loop of its own, over the same engine
// operations (engine/game.h) as the other modes, with the input read while
// the engine thinks (driver/input.h) and a report of its own ("info" lines).
// No "#" lines and no diagrams: a UCI front end reads every line.
#pragma once

// Runs the mode until quit or the end of input. firstLine is a line already
// read ("uci" when the console engine switches), or nullptr.
[[noreturn]] void runUci(const char* firstLine);

// The mode's parts, for a harness that feeds it lines itself (the fuzz
// target): the mode's report, no "#" lines, and, with its own input reader,
// its listening while it thinks; without one, an endless search gives its
// move when it ends instead of waiting for stop.
void enterUci(bool readsInput);
void handleUciLine(const char* line);
// As a freshly started engine has the mode's settings.
void resetUci();

// OwnBook's default, and its value until the front end sets it: on when the
// command line names a book (--book), off otherwise (the book is then the
// front end's, by the protocol's convention).
void setOwnBookDefault(bool on);
// The book could not be opened at start-up: said once the front end listens.
void noteUnopenedBook(const char* path);
