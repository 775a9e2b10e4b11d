/*
 * Runs an engine program as a child process, with one pipe to its standard input and one carrying
 * its standard output and standard error together. Output is taken from the pipe in readSome,
 * which splits it into lines_; the waits scan those lines onward from cursor_. Nothing is read
 * between calls, so text stays in the pipe until a caller waits. Once waitForExit has collected
 * the child, ended_ tells the destructor that no process is left to kill.
 */
#include "live_engine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

LiveEngine::LiveEngine(const std::string& binary, const std::vector<std::string>& arguments) {
    char pattern[] = "/tmp/tarnok-live-XXXXXX";
    const char* dir = mkdtemp(pattern);
    directory_ = dir ? dir : "/tmp";
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    // A write to an engine that has already ended then fails with an error instead of killing the
    // test program.
    signal(SIGPIPE, SIG_IGN);
    pid_ = fork();
    if (pid_ == 0) {
        if (chdir(directory_.c_str()) != 0) _exit(126);
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        // The child must drop its own copy of in[1]; while it held one, closing the parent's end
        // would not bring end of input.
        for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
        std::vector<char*> argv = {const_cast<char*>(binary.c_str())};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
}

LiveEngine::~LiveEngine() {
    if (input_ >= 0) ::close(input_);
    if (!ended_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) ::close(output_);
    rmdir(directory_.c_str());
}

void LiveEngine::close() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
}

void LiveEngine::send(const std::string& line) {
    if (input_ < 0) return;
    const std::string text = line + "\n";
    if (write(input_, text.data(), text.size()) < 0) return;
}

bool LiveEngine::readSome(int milliseconds) {
    pollfd p = {output_, POLLIN, 0};
    // A timeout returns true just as new data does; false means that the output has ended or the
    // read failed.
    if (poll(&p, 1, milliseconds) <= 0) return true;
    char buffer[65536];
    const ssize_t n = read(output_, buffer, sizeof buffer);
    if (n <= 0) return false;
    pending_.append(buffer, size_t(n));
    // Only whole lines move on: "ab\ncd" adds "ab" and leaves "cd" pending until its newline
    // arrives.
    for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
        lines_.push_back(pending_.substr(0, end));
        pending_.erase(0, end + 1);
    }
    return true;
}

std::string LiveEngine::waitFor(bool (*matches)(const std::string& line), double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Lines passed over here are not offered to a later wait, and the matching line is stepped
        // over as it is returned.
        for (; cursor_ < lines_.size(); cursor_++)
            if (matches(lines_[cursor_])) return lines_[cursor_++];
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !readSome(int(left.count()))) return "";
    }
}

std::string LiveEngine::waitForPrefix(const std::string& prefix, double seconds) {
    // A lambda that captures cannot become the plain function pointer waitFor takes, so the prefix
    // reaches it through this variable.
    static thread_local std::string wanted;
    wanted = prefix;
    return waitFor([](const std::string& line) { return line.rfind(wanted, 0) == 0; }, seconds);
}

void LiveEngine::readFor(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !readSome(int(left.count()))) return;
    }
}

std::vector<std::string> LiveEngine::linesSince(size_t mark) const {
    return std::vector<std::string>(lines_.begin() + long(mark), lines_.end());
}

double LiveEngine::processorSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The program name stands in parentheses and may itself hold spaces or parentheses, so
    // counting fields starts after the last one.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    // After the name: state, then fields 4 to 13; utime and stime are 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; i++)
        if (i >= 14) ticks += std::stod(field);
    return ticks / double(sysconf(_SC_CLK_TCK));
}

double LiveEngine::waitForExit(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (readSome(50) && std::chrono::steady_clock::now() < deadline) continue;
    for (;;) {
        int status = 0;
        rusage usage{};
        // The call that reaps the child also yields its processor times; WNOHANG keeps the
        // deadline in force.
        const pid_t done = wait4(pid_, &status, WNOHANG, &usage);
        if (done == pid_) {
            ended_ = true;
            // After death by a signal exitStatus_ keeps its -1.
            if (WIFEXITED(status)) exitStatus_ = WEXITSTATUS(status);
            return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        }
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        usleep(10000);
    }
}
