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

namespace {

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

EngineRun runEngine(const std::string& binary, const std::string& input, int timeoutSeconds,
                    const std::string* bookBytes, const std::vector<std::string>& arguments, bool separateErrors) {
    EngineRun run;
    std::string dir = makeScratchDirectory();
    std::string inputPath = dir + "/input.txt", errorsPath = dir + "/errors.txt";
    writeFile(inputPath, input);
    if (bookBytes) writeFile(dir + "/book.bin", *bookBytes);
    const bool choosesBook = bookBytes || std::any_of(arguments.begin(), arguments.end(), [](const std::string& a) {
                                 return a == "--book" || a == "--no-book";
                             });

    int out[2];
    if (pipe(out) != 0) return run;
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        int in = open(inputPath.c_str(), O_RDONLY);
        dup2(in, 0);
        dup2(out[1], 1);
        if (separateErrors) {
            int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(errors, 2);
        } else {
            dup2(out[1], 2);
        }
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv = {const_cast<char*>(binary.c_str())};
        if (!choosesBook) argv.push_back(const_cast<char*>("--no-book"));
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    char buffer[65536];
    for (;;) {
        int left = int(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0) {
            run.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd p = {out[0], POLLIN, 0};
        if (poll(&p, 1, left) <= 0) continue;
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        run.output.append(buffer, size_t(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!run.timedOut && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    if (separateErrors) run.errors = readFile(errorsPath);
    // A sanitizer build reports on the engine's own output streams.
    for (const std::string* stream : {&run.output, &run.errors}) {
        EXPECT_EQ(stream->find("runtime error:"), std::string::npos) << *stream;
        EXPECT_EQ(stream->find("Sanitizer"), std::string::npos) << *stream;
    }
    unlink(inputPath.c_str());
    unlink(errorsPath.c_str());
    if (bookBytes) unlink((dir + "/book.bin").c_str());
    rmdir(dir.c_str());
    return run;
}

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
