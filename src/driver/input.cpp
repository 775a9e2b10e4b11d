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

void readInput() {
    char line[256];
    // A line longer than 255 characters arrives in pieces, each taken as a line.
    while (fgets(line, sizeof line, stdin)) {
        std::lock_guard<std::mutex> hold(queueLock);
        waitingLines.emplace_back(line);
        waitingCount.fetch_add(1, std::memory_order_release);
        lineArrived.notify_one();
    }
    std::lock_guard<std::mutex> hold(queueLock);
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

namespace {

// Takes the front line into line; the queue held and not empty.
void takeFront(char line[256]) {
    const std::string& next = waitingLines.front();
    next.copy(line, 255);
    line[next.size() < 255 ? next.size() : 255] = 0;
    waitingLines.pop_front();
    waitingCount.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace

bool takeInputLine(char line[256]) {
    std::unique_lock<std::mutex> hold(queueLock);
    lineArrived.wait(hold, [] { return !waitingLines.empty() || inputEnded || fedByHand; });
    if (waitingLines.empty()) return false;
    takeFront(line);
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
