// Runs an engine binary the way a front end does: the given text on its
// standard input, everything it prints captured, the exit status kept.
#pragma once

#include <string>
#include <vector>

struct EngineRun {
    std::string output;  // standard output, and standard error unless kept apart
    std::string errors;  // standard error when kept apart
    int exitStatus = -1;  // -1 when it did not exit normally
    bool timedOut = false;
};

// Starts binary in a fresh empty working directory (no book.bin there unless
// bookBytes is given, in which case they are written to book.bin first).
// The arguments follow the program name; with separateErrors standard error
// lands in errors instead of output. The test chooses the book: bookBytes, or
// --book or --no-book among the arguments; otherwise --no-book comes first on
// the command line, so a book installed on the machine never answers.
EngineRun runEngine(const std::string& binary, const std::string& input, int timeoutSeconds = 60,
                    const std::string* bookBytes = nullptr, const std::vector<std::string>& arguments = {},
                    bool separateErrors = false);

// How much of the output had arrived, and when (seconds after the start).
struct Arrival {
    size_t size;
    double seconds;
};

// The same, in the front-end mode, the way a front end that waits for every
// answer drives the engine: each line of input, then "ping" with a word of
// the runner's own, and the next line only once its "pong" has come (those
// pongs are left out of the output); nothing after "quit". With arrivals,
// notes when each piece of the output came.
EngineRun runPaced(const std::string& binary, const std::string& input, int timeoutSeconds = 60,
                   const std::string* bookBytes = nullptr, const std::vector<std::string>& arguments = {},
                   std::vector<Arrival>* arrivals = nullptr, bool separateErrors = false);

// The output after the start-up block (banner, initial diagram, speed-check line).
std::string afterStartup(const std::string& output);
