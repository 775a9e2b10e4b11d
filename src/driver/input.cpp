#include "driver/input.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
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

void readInput(bool wholeLines) {
    char piece[256];
    std::string line;
    // A line longer than a piece, or than WHOLE_LINE_LIMIT when whole lines
    // are read, arrives in pieces, each taken as a line.
    while (fgets(piece, sizeof piece, stdin)) {
        line += piece;
        const bool ended = !line.empty() && line.back() == '\n';
        if (wholeLines && !ended && line.size() < WHOLE_LINE_LIMIT) continue;
        std::lock_guard<std::mutex> hold(queueLock);
        waitingLines.push_back(std::move(line));
        line.clear();
        waitingCount.fetch_add(1, std::memory_order_release);
        lineArrived.notify_one();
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

void startInputReader(bool wholeLines) {
    // Never joined: the process ends while the reader may still wait on its
    // input, and an exit does not wait for it.
    std::thread(readInput, wholeLines).detach();
}

bool takeInputLine(std::string& line) {
    std::unique_lock<std::mutex> hold(queueLock);
    lineArrived.wait(hold, [] { return !waitingLines.empty() || inputEnded || fedByHand; });
    if (waitingLines.empty()) return false;
    line = std::move(waitingLines.front());
    waitingLines.pop_front();
    waitingCount.fetch_sub(1, std::memory_order_relaxed);
    return true;
}

bool takeInputLine(char line[256]) {
    std::string next;
    if (!takeInputLine(next)) return false;
    next.copy(line, 255);
    line[next.size() < 255 ? next.size() : 255] = 0;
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
