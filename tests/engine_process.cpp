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
    EngineRun run;
    std::string dir = makeScratchDirectory();
    std::string inputPath = dir + "/input.txt";
    writeFile(inputPath, input);
    if (bookBytes) writeFile(dir + "/book.bin", *bookBytes);

    int out[2];
    if (pipe(out) != 0) return run;
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        int in = open(inputPath.c_str(), O_RDONLY);
        dup2(in, 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        close(out[1]);
        execl(binary.c_str(), binary.c_str(), (char*)nullptr);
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
    // A sanitizer build reports on the engine's own output streams.
    EXPECT_EQ(run.output.find("runtime error:"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Sanitizer"), std::string::npos) << run.output;
    unlink(inputPath.c_str());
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
