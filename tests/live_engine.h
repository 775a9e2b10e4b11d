// An engine program driven live, as a front end drives it: lines sent when
// the test decides, output read as it comes, and the processor time the
// engine has used (its own measure of work, whatever the machine's load).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Processor seconds within which a command that must act at once (?, stop,
// quit) must have acted: a tenth of a second in the programs as they ship;
// the sanitizer builds spend several times as much on every instruction, and
// on their own exit.
#ifdef TARNOK_SANITIZED_PROGRAMS
constexpr double ACTION_SECONDS = 0.5;
#else
constexpr double ACTION_SECONDS = 0.1;
#endif

class LiveEngine {
  public:
    // Starts the program with these arguments in a fresh empty directory.
    LiveEngine(const std::string& binary, const std::vector<std::string>& arguments);
    ~LiveEngine();
    LiveEngine(const LiveEngine&) = delete;
    LiveEngine& operator=(const LiveEngine&) = delete;

    void send(const std::string& line);
    // Ends the program's input.
    void close();
    // Reads until a line of output after the last one a wait returned
    // matches (returned), or the wall clock's bound passes or the output ends
    // ("" then).
    std::string waitFor(bool (*matches)(const std::string& line), double seconds = 60);
    std::string waitForPrefix(const std::string& prefix, double seconds = 60);
    // Reads whatever arrives within the time given.
    void readFor(double seconds);
    // The lines read so far, and from a mark on.
    const std::vector<std::string>& lines() const { return lines_; }
    std::vector<std::string> linesSince(size_t mark) const;
    size_t mark() const { return lines_.size(); }
    // Processor seconds the engine has used so far, user and system.
    double processorSeconds() const;
    // Waits for the program to end; its processor seconds in all, or -1 when
    // it did not end within the bound.
    double waitForExit(double seconds = 30);
    int exitStatus() const { return exitStatus_; }

  private:
    bool readSome(int milliseconds);
    pid_t pid_ = -1;
    int input_ = -1, output_ = -1;
    std::string pending_, directory_;
    std::vector<std::string> lines_;
    size_t cursor_ = 0;  // after the line the last wait returned
    int exitStatus_ = -1;
    bool ended_ = false;
};
