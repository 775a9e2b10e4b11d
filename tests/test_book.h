// Books of a test's own: Polyglot records written to a file in a temporary
// directory, removed with it.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// The Polyglot key of the initial position, and a move as the book codes it.
constexpr uint64_t INITIAL_BOOK_KEY = 0x463b96181691fc9cull;
constexpr uint16_t bookMove(int from, int to) { return uint16_t(from << 6 | to); }

// One 16-byte record, big-endian: key, move, weight, learn (none).
inline std::string bookRecord(uint64_t key, uint16_t move, uint16_t weight) {
    std::string bytes;
    for (int i = 7; i >= 0; i--) bytes += char((key >> (8 * i)) & 0xff);
    bytes += char(move >> 8), bytes += char(move & 0xff);
    bytes += char(weight >> 8), bytes += char(weight & 0xff);
    bytes += std::string(4, '\0');
    return bytes;
}

// The records written to NAME in a new temporary directory; path is empty
// when the file could not be written.
struct TestBook {
    std::string directory, file, path;
    TestBook(const std::string& name, const std::string& records) {
        char pattern[] = "/tmp/tarnok-book-XXXXXX";
        if (!mkdtemp(pattern)) return;
        directory = pattern;
        file = directory + "/" + name;
        FILE* f = fopen(file.c_str(), "wb");
        if (!f) return;
        const bool written = fwrite(records.data(), 1, records.size(), f) == records.size();
        if (fclose(f) == 0 && written) path = file;
    }
    ~TestBook() {
        if (directory.empty()) return;
        unlink(file.c_str());
        rmdir(directory.c_str());
    }
};
