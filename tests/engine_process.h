// Runs an engine binary the way a front end does: the given text on its
// standard input, everything it prints captured, the exit status kept.
#pragma once

#include <string>
#include <vector>

struct EngineRun {
    std::string output;
    std::string errors;   // standard error, when kept apart (else it is in output)
    int exitStatus = -1;  // -1 when it did not exit normally
    bool timedOut = false;
};

// How the program is started beyond its input.
struct EngineStart {
    std::vector<std::string> arguments;      // after the program name
    const std::string* bookBytes = nullptr;  // written to book.bin in the working directory
    bool errorsApart = false;                // standard error read into errors
};

// Starts binary in a fresh empty working directory (no book.bin there unless
// bookBytes is given, in which case they are written to book.bin first).
EngineRun runEngine(const std::string& binary, const std::string& input, int timeoutSeconds = 60,
                    const std::string* bookBytes = nullptr);
EngineRun runEngine(const std::string& binary, const std::string& input, int timeoutSeconds, const EngineStart& start);

// The output after the start-up block (banner, initial diagram, speed-check line).
std::string afterStartup(const std::string& output);
