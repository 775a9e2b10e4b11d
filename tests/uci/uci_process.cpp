/*
 * Runs a child program behind two pipes and turns its raw output into timestamped lines. start()
 * forks the child and keeps one end of each pipe; send() writes to one, and next() polls the
 * other, cutting what it reads into a queue. The end of output and the end of the process are
 * tracked apart, in ended_ and reaped_, because a program can close its output and live on. quit()
 * asks for an orderly end and then calls kill(), which releases whatever is left.
 */
#include "uci_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

UciProcess::~UciProcess() { kill(); }

bool UciProcess::start() {
    // Closed on exec: the workers of a match start engines side by side, and
    // an engine that kept another's pipe open would keep that one's output
    // from ending when it quits.
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]), ::close(in[1]);
        return false;
    }
    // With exec the shell gives way to the command, so pid_ is the engine itself and signals and
    // exit status are the engine's, not a shell's.
    const std::string script = "exec " + command_;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(in[0], 0);
        // The copies dup2 makes don't inherit close-on-exec, so 0, 1 and 2 survive the exec while
        // the original descriptors go.
        dup2(out[1], 1);
        dup2(out[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
        execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        // Reached only when the shell can't be run; start() has still returned true in the parent,
        // which learns of it as exit status 127.
        _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
    if (pid_ < 0) {
        ::close(input_), ::close(output_);
        input_ = output_ = -1;
        return false;
    }
    ended_ = reaped_ = false;
    pending_.clear();
    lines_.clear();
    return true;
}

bool UciProcess::send(const std::string& line) {
    logLine("<-", line, Clock::now());
    if (input_ < 0) return false;
    const std::string text = line + "\n";
    return write(input_, text.data(), text.size()) == ssize_t(text.size());
}

UciProcess::Read UciProcess::next(Clock::time_point deadline, Line& line) {
    for (;;) {
        // Queued lines go out before ended_ is looked at, so output read before the end is never
        // lost to ENDED.
        if (!lines_.empty()) {
            line = lines_.front();
            lines_.pop_front();
            return LINE;
        }
        if (ended_ || output_ < 0) return ENDED;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p = {output_, POLLIN, 0};
        // Once the deadline has passed this polls with no wait, so output already in the pipe is
        // still taken.
        const int ready = poll(&p, 1, left > 0 ? int(left) : 0);
        if (ready <= 0) {
            if (left <= 0 || ready < 0) return TIMEOUT;
            continue;
        }
        char buffer[65536];
        const ssize_t n = read(output_, buffer, sizeof buffer);
        const Clock::time_point now = Clock::now();
        if (n <= 0) {
            ended_ = true;
            // A last line without a newline is still delivered.
            if (!pending_.empty()) lines_.push_back({pending_, now}), logLine("->", pending_, now);
            pending_.clear();
            continue;
        }
        pending_.append(buffer, size_t(n));
        // One read may hold several lines or part of one: "a\r\nb" queues "a" and leaves "b" in
        // pending_ for the next read.
        for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
            std::string text = pending_.substr(0, end);
            if (!text.empty() && text.back() == '\r') text.pop_back();
            pending_.erase(0, end + 1);
            logLine("->", text, now);
            lines_.push_back({text, now});
        }
    }
}

bool UciProcess::reap(int milliseconds) {
    if (reaped_ || pid_ <= 0) return true;
    const auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
    // The loop tries at least once, even when quit() passes zero or less because its time is used
    // up.
    do {
        if (waitpid(pid_, &status_, WNOHANG) == pid_) return reaped_ = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (Clock::now() < until);
    return false;
}

std::string UciProcess::endDescription() {
    if (!reap(2000)) return "closed its output but is still running";
    if (WIFEXITED(status_)) return "exit status " + std::to_string(WEXITSTATUS(status_));
    if (WIFSIGNALED(status_)) return std::string("killed by signal ") + std::to_string(WTERMSIG(status_)) + " (" +
                                     strsignal(WTERMSIG(status_)) + ")";
    return "ended";
}

std::string UciProcess::quit(double seconds) {
    if (pid_ <= 0) return "";
    send("quit");
    ::close(input_);
    input_ = -1;
    // The output is read (and logged) until it ends, so a last word is seen.
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    Line line;
    while (next(until, line) == LINE) continue;
    std::string outcome;
    if (!ended_ || !reap(int(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count()))) {
        outcome = "did not end within " + std::to_string(int(seconds)) + " s of quit";
    } else if (!WIFEXITED(status_) || WEXITSTATUS(status_) != 0) {
        outcome = endDescription() + " after quit";
    }
    kill();
    return outcome;
}

void UciProcess::kill() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
    // Once reaped, the pid may belong to another process, so it is neither signalled nor waited
    // for again.
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
        reaped_ = true;
    }
    if (output_ >= 0) ::close(output_);
    output_ = -1;
    ended_ = true;
    // Makes a second call harmless, as when the destructor follows quit().
    pid_ = -1;
}

void UciProcess::note(const std::string& text) { logLine("##", text, Clock::now()); }

void UciProcess::logLine(const char* direction, const std::string& text, Clock::time_point at) {
    if (!log_) return;
    const double seconds = std::chrono::duration<double>(at - origin_).count();
    fprintf(log_, "%9.3f %s %s %s\n", seconds, label_.c_str(), direction, text.c_str());
}
