/*
 * Forks a child that executes the given binary in a scratch directory and collects what it prints
 * through a pipe, with one deadline for the whole run. runEngine and runPaced both go through
 * runProcess and differ in how the input arrives: from a file holding all of it, or through a pipe
 * fed one line at a time. In the paced case readOutput runs after each line until the matching
 * pong appears. A last call then drains the pipe to its end, after which the exit status is
 * collected and the scratch files are removed.
 */
#include "engine_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// mkdtemp fills in the X's in place, so the pattern must be a writable array; when it fails, /tmp
// itself is used.
std::string makeScratchDirectory() {
    char pattern[] = "/tmp/tarnok-test-XXXXXX";
    char* dir = mkdtemp(pattern);
    return dir ? dir : "/tmp";
}

void writeFile(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

std::string readFile(const std::string& path) {
    std::string bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    fclose(f);
    return bytes;
}

}  // namespace

namespace {

// Reads what the engine prints until the end of its output, the deadline or,
// with a token, the line "pong TOKEN", which is taken out of the output.
// Returns false when the output has ended (or the time is up).
bool readOutput(int fd, EngineRun& run, std::chrono::steady_clock::time_point deadline, const std::string& token,
                std::chrono::steady_clock::time_point start, std::vector<Arrival>* arrivals) {
    // Without a token this stays empty, and only the end of the output or the deadline stops the
    // loop.
    const std::string pong = token.empty() ? "" : "pong " + token + "\n";
    size_t searchedTo = run.output.size();
    char buffer[65536];
    for (;;) {
        const int left = int(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0) {
            run.timedOut = true;
            return false;
        }
        pollfd p = {fd, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the top, where the deadline decides.
        if (poll(&p, 1, left) <= 0) continue;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // Zero means that every write end of the pipe is closed; a read error ends the run the
        // same way, with timedOut left false.
        if (n <= 0) return false;
        run.output.append(buffer, size_t(n));
        bool answered = false;
        if (!pong.empty()) {
            // A pong can be split between two reads, so the search backs up by its length: "pong
            // tarnok-pace-0" and its newline are 19 bytes, so with 100 bytes already searched it
            // resumes at 81.
            const size_t at = run.output.find(pong, searchedTo >= pong.size() ? searchedTo - pong.size() : 0);
            if (at != std::string::npos && (at == 0 || run.output[at - 1] == '\n')) {
                run.output.erase(at, pong.size());
                answered = true;
            }
            searchedTo = run.output.size();
        }
        // The size is taken after the erase, so a read that held just the pong adds an entry with
        // an unchanged size.
        if (arrivals)
            arrivals->push_back(
                {run.output.size(), std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()});
        if (answered) return true;
    }
}

EngineRun runProcess(const std::string& binary, const std::string& input, int timeoutSeconds,
                     const std::string* bookBytes, const std::vector<std::string>& arguments, bool separateErrors,
                     bool paced, std::vector<Arrival>* arrivals) {
    EngineRun run;
    std::string dir = makeScratchDirectory();
    std::string inputPath = dir + "/input.txt", errorsPath = dir + "/errors.txt";
    writeFile(inputPath, input);
    if (bookBytes) writeFile(dir + "/book.bin", *bookBytes);
    const bool choosesBook = bookBytes || std::any_of(arguments.begin(), arguments.end(), [](const std::string& a) {
                                 return a == "--book" || a == "--no-book";
                             });

    int out[2], in[2];
    if (pipe(out) != 0 || pipe(in) != 0) return run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        // The directory changes before execv, so a relative binary path would be looked up from
        // the scratch directory. _exit skips the exit handlers and stdio buffers copied from the
        // parent; its codes 126 and 127 reach the caller as exitStatus.
        if (chdir(dir.c_str()) != 0) _exit(126);
        dup2(paced ? in[0] : open(inputPath.c_str(), O_RDONLY), 0);
        dup2(out[1], 1);
        if (separateErrors) {
            int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(errors, 2);
        } else {
            dup2(out[1], 2);
        }
        // If the child kept its copy of in[1], its own standard input would never reach end of
        // file.
        for (int fd : {out[0], out[1], in[0], in[1]}) close(fd);
        std::vector<char*> argv = {const_cast<char*>(binary.c_str())};
        if (!choosesBook) argv.push_back(const_cast<char*>("--no-book"));
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    // While the parent held this write end, the final read could not see the end of the output.
    close(out[1]);
    close(in[0]);
    const auto deadline = start + std::chrono::seconds(timeoutSeconds);
    bool running = true;
    if (paced) {
        // A writer to a process that has gone must not die of it.
        signal(SIGPIPE, SIG_IGN);
        std::istringstream lines(input);
        int sent = 0;
        for (std::string line; running && std::getline(lines, line);) {
            std::string word;
            std::istringstream(line) >> word;
            // The counter makes each token different, so an earlier pong cannot pass for the
            // answer to a later line.
            const std::string token = "tarnok-pace-" + std::to_string(sent++);
            const std::string text = line + "\n" + (word == "quit" ? "" : "ping " + token + "\n");
            // A failed or short write stops the sending but leaves running true, so what the child
            // already printed is still read below.
            if (write(in[1], text.data(), text.size()) != ssize_t(text.size())) break;
            if (word == "quit") break;
            running = readOutput(out[0], run, deadline, token, start, arrivals);
        }
    }
    // This comes before the drain: a paced child still waiting for input sees end of file and can
    // finish.
    close(in[1]);
    if (running || !run.timedOut) readOutput(out[0], run, deadline, "", start, arrivals);
    // Without the kill, waitpid could block for as long as the child runs on.
    if (run.timedOut) kill(pid, SIGKILL);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!run.timedOut && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    if (separateErrors) run.errors = readFile(errorsPath);
    // A sanitizer build reports on the engine's own output streams.
    for (const std::string* stream : {&run.output, &run.errors}) {
        // These expectations mark the calling test as failed without stopping it, so the cleanup
        // below still runs.
        EXPECT_EQ(stream->find("runtime error:"), std::string::npos) << *stream;
        EXPECT_EQ(stream->find("Sanitizer"), std::string::npos) << *stream;
    }
    // rmdir removes only an empty directory, so the files go first; unlinking an errors.txt that
    // was never created just fails.
    unlink(inputPath.c_str());
    unlink(errorsPath.c_str());
    if (bookBytes) unlink((dir + "/book.bin").c_str());
    rmdir(dir.c_str());
    return run;
}

}  // namespace

EngineRun runEngine(const std::string& binary, const std::string& input, int timeoutSeconds,
                    const std::string* bookBytes, const std::vector<std::string>& arguments, bool separateErrors) {
    return runProcess(binary, input, timeoutSeconds, bookBytes, arguments, separateErrors, false, nullptr);
}

EngineRun runPaced(const std::string& binary, const std::string& input, int timeoutSeconds,
                   const std::string* bookBytes, const std::vector<std::string>& arguments,
                   std::vector<Arrival>* arrivals, bool separateErrors) {
    return runProcess(binary, input, timeoutSeconds, bookBytes, arguments, separateErrors, true, arrivals);
}

// Output without the diagram's last line comes back whole. The speed-check line is optional, and
// if it has no newline the result is empty.
std::string afterStartup(const std::string& output) {
    size_t pos = output.find("#1 RNBQKBNR\n");
    if (pos == std::string::npos) return output;
    pos += strlen("#1 RNBQKBNR\n");
    if (output.compare(pos, 21, "#NPS Check On System:") == 0) {
        size_t end = output.find('\n', pos);
        pos = end == std::string::npos ? output.size() : end + 1;
    }
    return output.substr(pos);
}
