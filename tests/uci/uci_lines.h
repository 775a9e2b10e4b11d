// The lines an engine prints in UCI, read as the protocol defines them: an
// info line token by token (every keyword the protocol knows, numbers where it
// wants numbers, every move legal where it stands), a bestmove line, an
// option line of the hand-shake.
#pragma once

#include <cctype>
#include <climits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "referee.h"

// What an info line said, for the PGN comments and the mate check.
struct InfoLine {
    bool hasScore = false, mate = false, lowerbound = false, upperbound = false;
    long score = 0;                                       // centipawns, or moves to mate
    long depth = -1;
    std::vector<std::string> pv;
};

inline bool isMoveText(const std::string& w) {
    return (w.size() == 4 || (w.size() == 5 && std::string("qrbn").find(w[4]) != std::string::npos)) &&
           w[0] >= 'a' && w[0] <= 'h' && w[1] >= '1' && w[1] <= '8' && w[2] >= 'a' && w[2] <= 'h' && w[3] >= '1' &&
           w[3] <= '8';
}

inline bool readNumber(const std::string& w, long low, long high, long& value) {
    if (w.empty() || w.size() > 18) return false;
    size_t i = w[0] == '-' ? 1 : 0;
    if (i == w.size()) return false;
    for (size_t k = i; k < w.size(); k++)
        if (!std::isdigit(static_cast<unsigned char>(w[k]))) return false;
    value = std::stol(w);
    return value >= low && value <= high;
}

// A sequence of moves from the position, each legal where it is played; ""
// or the first move that is not.
inline std::string checkLine(RefBoard b, const std::vector<std::string>& line, RefBoard* end = nullptr) {
    for (const std::string& m : line) {
        if (!contains(legalMoves(b), m)) return m;
        b = applyMove(b, m);
    }
    if (end) *end = b;
    return "";
}

// Reads an info line of a search from the position root; "" when it is well
// formed, else what is wrong with it.
inline std::string readInfo(const std::string& text, const RefBoard& root, InfoLine& info) {
    std::istringstream in(text);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    if (w.empty() || w[0] != "info") return "not an info line";
    if (w.size() == 1) return "an info line that says nothing";
    auto moves = [&](size_t& i, std::vector<std::string>& out) {
        while (i + 1 < w.size() && isMoveText(w[i + 1])) out.push_back(w[++i]);
    };
    // Keywords followed by one number, with the range the protocol allows.
    const std::map<std::string, std::pair<long, long>> numbers = {
        {"depth", {0, 10000}},  {"seldepth", {0, 10000}},   {"time", {0, LONG_MAX / 2}},
        {"nodes", {0, LONG_MAX / 2}}, {"multipv", {1, 500}}, {"currmovenumber", {1, 500}},
        {"hashfull", {0, 1000}}, {"nps", {0, LONG_MAX / 2}}, {"tbhits", {0, LONG_MAX / 2}},
        {"sbhits", {0, LONG_MAX / 2}}, {"cpuload", {0, 1000}}};
    for (size_t i = 1; i < w.size(); i++) {
        const std::string& key = w[i];
        long value = 0;
        if (key == "string") return "";  // the rest of the line is free text
        const auto number = numbers.find(key);
        if (number != numbers.end()) {
            if (i + 1 >= w.size() || !readNumber(w[i + 1], number->second.first, number->second.second, value))
                return "'" + key + "' without a number in its range";
            if (key == "depth") info.depth = value;
            i++;
        } else if (key == "score") {
            if (i + 2 >= w.size() || (w[i + 1] != "cp" && w[i + 1] != "mate") ||
                !readNumber(w[i + 2], -100000, 100000, value))
                return "'score' not followed by cp or mate and a number";
            info.hasScore = true;
            info.mate = w[i + 1] == "mate";
            info.score = value;
            if (info.mate && value == 0) return "'score mate 0' in a position with legal moves";
            i += 2;
            if (i + 1 < w.size() && w[i + 1] == "lowerbound") info.lowerbound = true, i++;
            else if (i + 1 < w.size() && w[i + 1] == "upperbound") info.upperbound = true, i++;
        } else if (key == "pv" || key == "refutation") {
            std::vector<std::string> line;
            moves(i, line);
            if (line.empty()) return "'" + key + "' without moves";
            const std::string wrong = checkLine(root, line);
            if (!wrong.empty()) return "'" + key + "' with a move that is not legal there: " + wrong;
            if (key == "pv") info.pv = line;
        } else if (key == "currmove") {
            if (i + 1 >= w.size() || !isMoveText(w[i + 1])) return "'currmove' without a move";
            if (!contains(legalMoves(root), w[++i])) return "'currmove' with an illegal move: " + w[i];
        } else if (key == "currline") {
            if (i + 1 < w.size() && readNumber(w[i + 1], 1, 1024, value)) i++;
            std::vector<std::string> line;
            moves(i, line);
            const std::string wrong = checkLine(root, line);
            if (!wrong.empty()) return "'currline' with a move that is not legal there: " + wrong;
        } else {
            return "'" + key + "', which the protocol does not know";
        }
    }
    return "";
}

// The moves of a bestmove line: "" or what is wrong with it.
inline std::string readBestMove(const std::string& text, std::string& move, std::string& ponder) {
    std::istringstream in(text);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    move.clear(), ponder.clear();
    if (w.size() < 2 || w[0] != "bestmove") return "a bestmove line without a move";
    move = w[1];
    if (!isMoveText(move)) return "a bestmove that is no move in long algebraic notation";
    if (w.size() == 2) return "";
    if (w.size() == 4 && w[2] == "ponder" && isMoveText(w[3])) {
        ponder = w[3];
        return "";
    }
    return "a bestmove line with more than 'ponder MOVE' after the move";
}

// An option the engine offered in the hand-shake.
struct EngineOption {
    std::string name, type;
    long min = 0, max = 0;
    std::vector<std::string> choices;  // the vars of a combo
};

// Reads "option name N type T [default D] [min X] [max Y] [var V]...";
// "" when it is well formed.
inline std::string readOption(const std::string& text, EngineOption& option) {
    std::istringstream in(text);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    const std::vector<std::string> keys = {"name", "type", "default", "min", "max", "var"};
    auto isKey = [&](const std::string& s) { return std::find(keys.begin(), keys.end(), s) != keys.end(); };
    std::map<std::string, std::string> value;
    std::string current;
    for (size_t i = 1; i < w.size(); i++) {
        if (isKey(w[i]) && !(current == "name" && w[i] != "type")) {
            current = w[i];
            if (current == "var") option.choices.emplace_back();
            continue;
        }
        if (current.empty()) return "an option line whose first word is not 'name'";
        std::string& slot = current == "var" ? option.choices.back() : value[current];
        slot += (slot.empty() ? "" : " ") + w[i];
    }
    option.name = value["name"];
    option.type = value["type"];
    if (option.name.empty()) return "an option without a name";
    const std::vector<std::string> types = {"check", "spin", "combo", "button", "string"};
    if (std::find(types.begin(), types.end(), option.type) == types.end()) return "an option of no known type";
    if (option.type == "spin" && (!readNumber(value["min"], LONG_MIN / 2, LONG_MAX / 2, option.min) ||
                                  !readNumber(value["max"], LONG_MIN / 2, LONG_MAX / 2, option.max)))
        return "a spin option without min and max";
    return "";
}
