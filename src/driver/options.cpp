/*
 * Turns the arguments and one environment variable into an Options value, or ends the process.
 * Arguments are taken left to right, so the first that asks for help, the version or a refusal
 * decides how it ends. Contradictions are judged after the loop, when every argument is known, and
 * the seed comes last.
 */
#include "driver/options.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void printUsage(FILE* stream) {
    const char* name = programName();
    fprintf(stream,
            "Usage: %s [--xboard | --uci] [--book PATH | --no-book]\n"
            "       %s --help | --version\n"
            "\n"
            "  --xboard     front-end mode: the xboard protocol's rules (for xboard and\n"
            "               tournament managers); without it the console engine\n"
            "  --uci        UCI mode: the Universal Chess Interface (for UCI front ends,\n"
            "               tournament managers and analysis tools); the console engine\n"
            "               also turns to it when the first line it reads is \"uci\"\n"
            "  --book PATH  Polyglot opening book to use (default: book.bin in the working\n"
            "               directory, else the installed book)\n"
            "  --no-book    play without an opening book, whatever book files there are\n"
            "  --help       print this help and exit\n"
            "  --version    print the name and version and exit\n"
            "\n"
            "  TARNOK_SEED=N in the environment: the random choices of a chosen strength\n"
            "               from seed N, the same in every run (otherwise new in every run)\n",
            name, name);
}

// Callers count on this not returning: readOptions goes straight on to use argv or the seed. The
// argument follows the message with no separator, so a message that takes one ends in its own
// space.
[[noreturn]] void refuse(const char* message, const char* argument) {
    fprintf(stderr, "%s: %s%s\n", programName(), message, argument);
    printUsage(stderr);
    exit(2);
}

}  // namespace

const char* programName() { return sizeof(void*) == 8 ? "tarnok64" : "tarnok32"; }

Options readOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        if (strcmp(a, "--help") == 0) {
            printUsage(stdout);
            exit(0);
        } else if (strcmp(a, "--version") == 0) {
            printf("%s (Tarnok 0181 KW)\n", programName());
            exit(0);
        } else if (strcmp(a, "--xboard") == 0) {
            options.xboard = true;
        } else if (strcmp(a, "--uci") == 0) {
            options.uci = true;
        } else if (strcmp(a, "--book") == 0) {
            if (i + 1 >= argc) refuse("option --book needs a value", "");
            // The value is taken whatever it looks like: "--book --no-book" names a file called
            // --no-book. A later --book replaces an earlier one.
            options.bookPath = argv[++i];
        } else if (strcmp(a, "--no-book") == 0) {
            options.noBook = true;
        } else {
            refuse("unknown option: ", a);
        }
    }
    // Either order: a book named and no book asked for at once is a mistake in
    // the command line, not a choice one of them should win silently.
    if (options.noBook && options.bookPath) refuse("options --book and --no-book contradict each other", "");
    if (options.xboard && options.uci) refuse("options --xboard and --uci contradict each other", "");
    // Set to nothing, as a shell's "TARNOK_SEED= tarnok64" does, it asks for nothing.
    if (const char* seed = getenv("TARNOK_SEED"); seed && *seed) {
        char* end = nullptr;
        // strtoull leaves errno alone on success, so a stale ERANGE would refuse a good number.
        errno = 0;
        options.seed = strtoull(seed, &end, 10);
        // strtoull accepts a sign, so "-1" would become 18446744073709551615 without an error; the
        // first-digit test stops that. "12x" leaves end at the "x", and ERANGE tells an overflow
        // from the true maximum.
        if (!isdigit(static_cast<unsigned char>(seed[0])) || *end || errno == ERANGE)
            refuse("TARNOK_SEED must be a whole number from 0 to 18446744073709551615: ", seed);
        options.fixedSeed = true;
    }
    return options;
}
