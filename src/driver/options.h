// The command line, read before anything is printed.
#pragma once

struct Options {
    bool xboard = false;             // --xboard: the front-end mode
    bool uci = false;                // --uci: the UCI mode
    const char* bookPath = nullptr;  // --book PATH; nullptr: book.bin here, else the installed book
    bool noBook = false;             // --no-book: no book is opened at all
};

// The options of the command line. --help and --version print and end the
// process with status 0; an unknown option or a missing value prints a line
// and the usage on standard error and ends it with status 2; so do --book and
// --no-book together.
Options readOptions(int argc, char** argv);

// The program's own name: tarnok64 or tarnok32.
const char* programName();
