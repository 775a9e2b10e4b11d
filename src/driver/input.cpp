#include "driver/input.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace {

std::mutex queueLock;
std::condition_variable lineArrived;
std::deque<std::string> waitingLines;  // guarded by queueLock
bool inputEnded = false;               // guarded by queueLock
bool fedByHand = false;                // guarded by queueLock: takes never wait
std::atomic<int> waitingCount{0};

void queueLine(std::string&& line) {
    std::lock_guard<std::mutex> hold(queueLock);
    waitingLines.push_back(std::move(line));
    waitingCount.fetch_add(1, std::memory_order_release);
    lineArrived.notify_one();
}

void readInput() {
    char piece[4096];
    std::string line;
    bool overlong = false;  // the line at hand has grown past the limit: only its end is awaited
    while (fgets(piece, sizeof piece, stdin)) {
        const size_t length = strlen(piece);
        const bool ended = length > 0 && piece[length - 1] == '\n';
        if (!overlong) {
            line.append(piece, length);
            // The limit counts the line's characters, not its end.
            if (line.size() - (ended ? 1 : 0) > LINE_LIMIT) {
                overlong = true;
                line = overlongLine(line);
            }
        }
        if (!ended) continue;
        overlong = false;
        queueLine(std::move(line));
        line.clear();
    }
    std::lock_guard<std::mutex> hold(queueLock);
    if (!line.empty()) {  // the last line had no end
        waitingLines.push_back(std::move(line));
        waitingCount.fetch_add(1, std::memory_order_release);
    }
    inputEnded = true;
    // Woken with nothing to read: the input's end is news as well.
    waitingCount.fetch_add(1, std::memory_order_release);
    lineArrived.notify_one();
}

}  // namespace

void startInputReader() {
    // Never joined: the process ends while the reader may still wait on its
    // input, and an exit does not wait for it.
    std::thread(readInput).detach();
}

// "\n\n" and the first word: a real line holds a line end only as its last character.
std::string overlongLine(const std::string& start) {
    const size_t from = start.find_first_not_of(" \t\r\n");
    const size_t to = from == std::string::npos ? from : start.find_first_of(" \t\r\n", from);
    std::string word = from == std::string::npos ? "" : start.substr(from, to == std::string::npos ? to : to - from);
    return "\n\n" + word.substr(0, OVERLONG_WORD);
}

bool isOverlongLine(const std::string& line) { return line.size() >= 2 && line[0] == '\n' && line[1] == '\n'; }

std::string overlongLineWord(const std::string& line) { return line.substr(2); }

bool takeInputLine(std::string& line) {
    std::unique_lock<std::mutex> hold(queueLock);
    lineArrived.wait(hold, [] { return !waitingLines.empty() || inputEnded || fedByHand; });
    if (waitingLines.empty()) return false;
    line = std::move(waitingLines.front());
    waitingLines.pop_front();
    waitingCount.fetch_sub(1, std::memory_order_relaxed);
    return true;
}

void queueInputLine(const char* line) {
    std::lock_guard<std::mutex> hold(queueLock);
    waitingLines.emplace_back(line);
    waitingCount.fetch_add(1, std::memory_order_release);
}

void feedInputByHand() {
    std::lock_guard<std::mutex> hold(queueLock);
    waitingLines.clear();
    inputEnded = false;
    fedByHand = true;
    waitingCount.store(0, std::memory_order_relaxed);
}

bool inputWaiting() { return waitingCount.load(std::memory_order_acquire) > 0; }

bool visitWaitingLines(bool (*visit)(const std::string& line)) {
    std::lock_guard<std::mutex> hold(queueLock);
    for (auto it = waitingLines.begin(); it != waitingLines.end();) {
        if (visit(*it)) {
            it = waitingLines.erase(it);
            waitingCount.fetch_sub(1, std::memory_order_relaxed);
        } else {
            ++it;
        }
    }
    return inputEnded;
}
