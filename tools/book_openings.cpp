// Openings for engine matches, drawn from a Polyglot book: each a walk of
// PLIES book moves from the initial position, every move chosen at random in
// proportion to its weight among the book's moves there (only moves with at
// least a tenth of the heaviest move's weight take part, so that no walk
// takes a line the book only just knows), each line printed once, in the form
// build/uci_match --openings reads ("startpos moves ..."). The same seed
// gives the same lines.
//
//   book_openings BOOK COUNT PLIES [SEED] > openings.txt
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/game.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "board/position.h"
#include "book/polyglot.h"
#include "engine/game.h"

namespace {

// The book's moves of the game position that are legal there, with weights.
std::vector<BookChoice> legalBookMoves() {
    BookChoice choices[BOOK_MAX_ENTRIES];
    const int count = listBookMoves(gameBoard, gamePieces, sideToMove, lastMove, choices, BOOK_MAX_ENTRIES);
    Move legal[MAX_MOVES];
    const int legalCount = generateMoves(gameBoard, gamePieces, legal, sideToMove, lastMove);
    std::vector<BookChoice> found;
    int heaviest = 0;
    for (int i = 0; i < count; i++)
        for (int j = 0; j < legalCount; j++)
            if (sameMove(choices[i].move, legal[j]) && choices[i].weight > 0) {
                found.push_back({legal[j] & MOVE_BODY_MASK, choices[i].weight});
                heaviest = std::max(heaviest, choices[i].weight);
            }
    std::vector<BookChoice> kept;
    for (const BookChoice& c : found)
        if (10 * c.weight >= heaviest) kept.push_back(c);
    return kept;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: book_openings BOOK COUNT PLIES [SEED]\n");
        return 2;
    }
    const int wanted = atoi(argv[2]), plies = atoi(argv[3]);
    std::mt19937_64 random(argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1);
    initSliderTables();
    initLeaperTables();
    if (!openBookFile(argv[1])) {
        fprintf(stderr, "book_openings: cannot read the book %s\n", argv[1]);
        return 1;
    }
    std::set<std::string> lines;
    // Walks that leave the book early are tried again; a book too small for
    // the count ends the search after many tries.
    for (int tries = 0; int(lines.size()) < wanted && tries < 100 * wanted; tries++) {
        newGame();
        std::string line = "startpos moves";
        int ply = 0;
        for (; ply < plies; ply++) {
            const std::vector<BookChoice> choices = legalBookMoves();
            if (choices.empty()) break;
            int total = 0;
            for (const BookChoice& c : choices) total += c.weight;
            int pick = int(random() % uint64_t(total));
            size_t i = 0;
            while (pick >= choices[i].weight) pick -= choices[i++].weight;
            char text[6];
            moveText(choices[i].move, text);
            line += std::string(" ") + text;
            playUserMove(choices[i].move);
        }
        if (ply == plies && lines.insert(line).second) printf("%s\n", line.c_str());
    }
    return int(lines.size()) == wanted ? 0 : 1;
}
