// An engine program the match talks to: started from a command line through
// the shell, its standard error joined to its standard output, every line it
// reads and prints written to the game's log with the time it went or came.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <string>

using Clock = std::chrono::steady_clock;

class UciProcess {
  public:
    enum Read { LINE, TIMEOUT, ENDED };
    struct Line {
        std::string text;
        Clock::time_point arrived;  // when the read that completed it returned
    };

    UciProcess(const std::string& command, const std::string& label) : command_(command), label_(label) {}
    ~UciProcess();
    UciProcess(const UciProcess&) = delete;
    UciProcess& operator=(const UciProcess&) = delete;

    bool start();
    bool running() const { return pid_ > 0 && !ended_; }
    // False when the engine's input is closed (it has gone).
    bool send(const std::string& line);
    // The next line, waiting no later than the deadline; a line that came in
    // pieces is stamped with the arrival of its last piece.
    Read next(Clock::time_point deadline, Line& line);
    // Sends quit and waits up to the bound; "" when the engine ended with
    // status 0 in time, else what happened (it is then killed).
    std::string quit(double seconds);
    // After the output ended: how the program ended ("exit status 1",
    // "killed by signal 11"); reaps it, waiting briefly.
    std::string endDescription();
    void kill();

    void setLog(FILE* log, Clock::time_point origin) { log_ = log, origin_ = origin; }
    void note(const std::string& text);
    const std::string& label() const { return label_; }
    const std::string& command() const { return command_; }

  private:
    void logLine(const char* direction, const std::string& text, Clock::time_point at);
    bool reap(int milliseconds);
    std::string command_, label_;
    pid_t pid_ = -1;
    int input_ = -1, output_ = -1;
    bool ended_ = false;  // output closed
    bool reaped_ = false;
    int status_ = 0;
    std::string pending_;
    std::deque<Line> lines_;
    FILE* log_ = nullptr;
    Clock::time_point origin_;
};
