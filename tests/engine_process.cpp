#include "engine_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace

EngineRun runEngine(const std::string& binary, const std::string& input, int timeoutSeconds,
                    const std::string* bookBytes) {
    EngineStart start;
    start.bookBytes = bookBytes;
    return runEngine(binary, input, timeoutSeconds, start);
}

EngineRun runEngine(const std::string& binary, const std::string& input, int timeoutSeconds, const EngineStart& start) {
    EngineRun run;
    std::string dir = makeScratchDirectory();
    std::string inputPath = dir + "/input.txt";
    writeFile(inputPath, input);
    if (start.bookBytes) writeFile(dir + "/book.bin", *start.bookBytes);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& argument : start.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int out[2], err[2] = {-1, -1};
    if (pipe(out) != 0) return run;
    if (start.errorsApart && pipe(err) != 0) return run;
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        int in = open(inputPath.c_str(), O_RDONLY);
        dup2(in, 0);
        dup2(out[1], 1);
        dup2(start.errorsApart ? err[1] : out[1], 2);
        close(out[0]);
        close(out[1]);
        if (start.errorsApart) {
            close(err[0]);
            close(err[1]);
        }
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    if (start.errorsApart) close(err[1]);
    // Both streams are read as they come, so neither pipe can fill and stall the engine.
    struct Stream {
        int fd;
        std::string* text;
    } streams[2] = {{out[0], &run.output}, {err[0], &run.errors}};
    const int streamCount = start.errorsApart ? 2 : 1;
    int openStreams = streamCount;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    char buffer[65536];
    while (openStreams > 0) {
        int left = int(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0) {
            run.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd p[2];
        for (int i = 0; i < streamCount; i++) p[i] = {streams[i].fd, POLLIN, 0};
        if (poll(p, nfds_t(streamCount), left) <= 0) continue;
        for (int i = 0; i < streamCount; i++) {
            if (streams[i].fd < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = read(streams[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                streams[i].text->append(buffer, size_t(n));
                continue;
            }
            close(streams[i].fd);
            streams[i].fd = -1;
            openStreams--;
        }
    }
    for (int i = 0; i < streamCount; i++)
        if (streams[i].fd >= 0) close(streams[i].fd);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!run.timedOut && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    // A sanitizer build reports on the engine's own output streams.
    for (const std::string* text : {&run.output, &run.errors}) {
        EXPECT_EQ(text->find("runtime error:"), std::string::npos) << *text;
        EXPECT_EQ(text->find("Sanitizer"), std::string::npos) << *text;
    }
    unlink(inputPath.c_str());
    if (start.bookBytes) unlink((dir + "/book.bin").c_str());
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
