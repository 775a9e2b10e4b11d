// The command line, read before anything is printed.
#pragma once

#include <cstdint>

struct Options {
    bool xboard = false;             // --xboard: the front-end mode
    bool uci = false;                // --uci: the UCI mode
    const char* bookPath = nullptr;  // --book PATH; nullptr: book.bin here, else the installed book
    bool noBook = false;             // --no-book: no book is opened at all
    // TARNOK_SEED=N in the environment: the chosen strength's random choices
    // from seed N, the same every run (engine/strength.h); otherwise from a
    // seed of their own in every process.
    bool fixedSeed = false;
    uint64_t seed = 0;
};

// The options of the command line, and TARNOK_SEED. --help and --version
// print and end the process with status 0; an unknown option or a missing
// value prints a line and the usage on standard error and ends it with
// status 2; so do --book and --no-book together, and a TARNOK_SEED that is
// not a whole number (an empty one counts as none).
Options readOptions(int argc, char** argv);

// The program's own name: tarnok64 or tarnok32.
const char* programName();
