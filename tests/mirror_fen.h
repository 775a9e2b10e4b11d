// A position's mirror image, for the tests that an evaluation sees both
// sides alike.
#pragma once

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

// The FEN with colours swapped and ranks turned: the same position for the other side.
inline std::string mirrored(const std::string& fen) {
    std::string placement, side, castling, passant;
    std::istringstream in(fen);
    in >> placement >> side >> castling >> passant;
    std::vector<std::string> ranks;
    std::istringstream r(placement);
    for (std::string rank; std::getline(r, rank, '/');) ranks.insert(ranks.begin(), rank);
    std::string out;
    for (std::string rank : ranks) {
        for (char& c : rank) c = char(isupper(c) ? tolower(c) : toupper(c));
        out += (out.empty() ? "" : "/") + rank;
    }
    std::string rights;
    for (char c : castling) rights += c == '-' ? '-' : char(isupper(c) ? tolower(c) : toupper(c));
    std::string ep = passant;
    if (ep.size() == 2) ep[1] = char('1' + ('8' - ep[1]));
    return out + (side == "w" ? " b " : " w ") + rights + " " + ep + " 0 1";
}
