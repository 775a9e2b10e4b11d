// Training positions for the evaluation network: the engine's strong profile
// plays itself at a fixed number of nodes a move, on several processes at
// once, and each process appends the quiet positions of its games, with the
// search's score and the game's result, to a file of its own.
//
//   selfplay_data DIR POSITIONS [WORKERS] [NODES] [OPENINGS | chess960]
//       plays until DIR's files hold POSITIONS positions in all (a run that
//       stops, or is stopped, loses at most each worker's game at hand, and
//       a record it was writing is cut off when it starts again; the same
//       command goes on from there), on WORKERS processes (the
//       processors of the machine), NODES nodes a move (5000), from the
//       lines of OPENINGS (tests/strength/openings.txt), or, when OPENINGS
//       is the word chess960, from Chess960's start positions.
//
// Each game starts from a random line of the openings (or a random Chess960
// start, played under Chess960's castling) and a few random plies after it,
// and is played again from the start when the position they reach is out of
// balance. A game ends by the rules or is adjudicated: won once both sides
// have scored it as won for a while, drawn once both sides have scored it
// level for a while late in the game.
//
// The record, 32 bytes, little-endian, a file of them with no header:
//   0  uint64  occupied squares (a1 = bit 0, h1 = bit 7, a8 = bit 56)
//   8  uint8   16 bytes: the pieces of the occupied squares in ascending
//              order, two a byte, the first in the low nibble: colour * 6 +
//              kind (kind 0 pawn .. 5 king, colour 0 White); unused nibbles 0
//  24  int16   the search's score, centipawns, the side to move's view
//  26  uint8   the game's result for the side to move: 0 lost, 1 drawn, 2 won
//  27  uint8   the side to move, 0 White
//  28  uint16  the game's ply
//  30  uint8   plies since the last capture or pawn move, at most 255
//  31  uint8   0
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/castling.h"
#include "board/game.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "board/startpositions.h"
#include "driver/clock.h"
#include "engine/game.h"
#include "engine/rules.h"
#include "eval/evaluate.h"
#include "search/limits.h"
#include "search/ordering.h"
#include "search/tt.h"

namespace {

struct Record {
    uint64_t occupied;
    uint8_t pieces[16];
    int16_t score;
    uint8_t result;
    uint8_t side;
    uint16_t ply;
    uint8_t quietPlies;
    uint8_t spare;
};
static_assert(sizeof(Record) == 32, "a record is 32 bytes");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "records are written as they lie in memory");

constexpr int DEFAULT_NODES = 5000;
constexpr int TABLE_MB = 16;
// After the opening line, this many random plies at least and at most: the
// openings are few, the games must be many and all different.
constexpr int RANDOM_PLIES_MIN = 2, RANDOM_PLIES_MAX = 8;
// A start the first search scores beyond this is played again.
constexpr int BALANCED_START = 300;
// Adjudication: a score past WON_SCORE for WON_PLIES plies running (both
// sides agreeing) wins; within DRAWN_SCORE for DRAWN_PLIES plies from
// DRAWN_FROM_PLY on draws; a game this long is drawn.
constexpr int WON_SCORE = 1500, WON_PLIES = 8;
constexpr int DRAWN_SCORE = 10, DRAWN_PLIES = 16, DRAWN_FROM_PLY = 120;
constexpr int LONGEST_GAME = 600;
// Positions this early are the opening's and the random plies': not the
// engine's own play.
constexpr int FIRST_RECORDED_PLY = 12;

std::vector<std::string> readOpenings(const char* path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("startpos moves", 0) == 0) lines.push_back(line.substr(15));
    return lines;
}

bool playWord(const std::string& word) {
    const Move m = legalUserMove(word.c_str());
    if (!m) return false;
    playUserMove(m);
    return true;
}

bool playRandomPly(std::mt19937_64& random) {
    Move list[MAX_MOVES];
    const int count = generateMoves(gameBoard, gamePieces, list, sideToMove, lastMove);
    if (!count) return false;
    char text[6];
    moveText(list[random() % unsigned(count)], text);
    return playWord(text);
}

Record recordOf(int score) {
    Record r{};
    const uint64_t occupied = gameBoard[WHITE] | gameBoard[BLACK];
    r.occupied = occupied;
    int n = 0;
    for (uint64_t set = occupied; set; n++) {
        const int s = popLowestSquare(set);
        const int colour = (gameBoard[BLACK] & SetMask[s]) ? 1 : 0;
        const int piece = colour * 6 + int(gamePieces[s]) - PAWN;
        r.pieces[n / 2] |= uint8_t(piece << (4 * (n & 1)));
    }
    r.score = int16_t(score);
    r.side = uint8_t(sideToMove);
    r.ply = uint16_t(gamePly);
    r.quietPlies = uint8_t(halfmoveClock < 255 ? halfmoveClock : 255);
    return r;
}

// The search's limits of every move: nodes alone, the strong profile.
void setUpSearch(int nodes) {
    resetSearchState();
    useFrontEndSearch();
    bookEnabled = 0;
    searchThreads = 1;
    searchLines = 1;
    moveTimeBudget = ENDLESS_SECONDS;
    moveTimeLimitMs = NO_TIME_LIMIT;
    nodeLimit = nodes;
    searchDepth = DEFAULT_SEARCH_DEPTH;
}

// One game; its records, with the result for White (0, 1, 2), go to out.
// False when its start was not playable or out of balance.
bool playGame(std::mt19937_64& random, const std::vector<std::string>& openings, std::vector<Record>& out) {
    if (chess960Game) {
        char fen[64];
        chess960StartFen(int(random() % CHESS960_POSITIONS), fen);
        setUpStandardGame((std::string("setboard ") + fen).c_str());
    } else {
        newGame();
    }
    ttClear();
    clearOrdering(mainOrdering);
    if (!openings.empty()) {
        const std::string& line = openings[random() % openings.size()];
        size_t at = 0;
        while (at < line.size()) {
            size_t end = line.find(' ', at);
            if (end == std::string::npos) end = line.size();
            if (end > at && !playWord(line.substr(at, end - at))) return false;
            at = end + 1;
        }
    }
    const int randomPlies = RANDOM_PLIES_MIN + int(random() % (RANDOM_PLIES_MAX - RANDOM_PLIES_MIN + 1));
    for (int i = 0; i < randomPlies; i++)
        if (!playRandomPly(random)) return false;
    std::vector<Record> game;
    int wonFor = -1, wonPlies = 0, drawnPlies = 0, whiteResult = 1;
    for (bool first = true;; first = false) {
        const GameEnd end = gameEnd(true);
        if (end != GAME_GOES_ON) {
            whiteResult = end == WHITE_MATES ? 2 : end == BLACK_MATES ? 0 : 1;
            break;
        }
        if (gamePly >= LONGEST_GAME) break;
        const Decision d = think();
        if (!d.move) break;
        if (first && std::abs(d.score) > BALANCED_START) return false;
        const int white = sideToMove == WHITE ? d.score : -d.score;
        // Adjudication, both sides' scores in White's view.
        const int side = white >= WON_SCORE ? 2 : white <= -WON_SCORE ? 0 : -1;
        wonPlies = side >= 0 && side == wonFor ? wonPlies + 1 : side >= 0 ? 1 : 0;
        wonFor = side;
        if (wonPlies >= WON_PLIES) {
            whiteResult = wonFor;
            break;
        }
        drawnPlies = std::abs(white) <= DRAWN_SCORE ? drawnPlies + 1 : 0;
        if (gamePly >= DRAWN_FROM_PLY && drawnPlies >= DRAWN_PLIES) break;
        // A quiet position: not in check, the move neither a capture nor a
        // promotion, the score no mate.
        const bool quiet = !inCheck(gameBoard, sideToMove) && moveCaptured(d.move) == EMPTY &&
                           moveNewPiece(d.move) == movePiece(d.move) && std::abs(d.score) < MATE_SCORE_FLOOR;
        if (quiet && gamePly >= FIRST_RECORDED_PLY) game.push_back(recordOf(d.score));
        playEngineMove(d.move);
    }
    for (Record& r : game) r.result = uint8_t(r.side == WHITE ? whiteResult : 2 - whiteResult);
    out.insert(out.end(), game.begin(), game.end());
    return true;
}

// The positions of every .bin file in dir, whichever run and worker wrote it.
uint64_t positionsIn(const std::string& dir) {
    uint64_t total = 0;
    DIR* d = opendir(dir.c_str());
    if (!d) return 0;
    while (const dirent* entry = readdir(d)) {
        const std::string name = entry->d_name;
        struct stat st;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bin") == 0 &&
            stat((dir + "/" + name).c_str(), &st) == 0)
            total += uint64_t(st.st_size) / sizeof(Record);
    }
    closedir(d);
    return total;
}

void runWorker(const std::string& dir, int worker, uint64_t target, int nodes,
               const std::vector<std::string>& openings) {
    // The search prints its notes on standard output; the tool's own words go to standard error.
    if (!freopen("/dev/null", "w", stdout)) return;
    std::random_device entropy;
    std::mt19937_64 random((uint64_t(entropy()) << 32) ^ entropy() ^ uint64_t(getpid()));
    const std::string path = dir + "/worker-" + std::to_string(worker) + ".bin";
    // A run stopped in the middle of a write leaves part of a record: cut it
    // off, or every record appended after it would be read askew.
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && st.st_size % off_t(sizeof(Record)) != 0 &&
        truncate(path.c_str(), st.st_size - st.st_size % off_t(sizeof(Record))) != 0) {
        fprintf(stderr, "cannot cut the part record off %s\n", path.c_str());
        return;
    }
    FILE* file = fopen(path.c_str(), "ab");
    if (!file) {
        fprintf(stderr, "cannot write %s\n", path.c_str());
        return;
    }
    memoryMB = TABLE_MB;
    ttResize();
    setUpSearch(nodes);
    const auto start = std::chrono::steady_clock::now();
    uint64_t games = 0, written = 0;
    std::vector<Record> records;
    while (positionsIn(dir) < target) {
        records.clear();
        if (!playGame(random, openings, records)) continue;
        // A whole game at a time: a stopped run leaves no game in part.
        if (fwrite(records.data(), sizeof(Record), records.size(), file) != records.size() || fflush(file)) {
            fprintf(stderr, "cannot write %s\n", path.c_str());
            break;
        }
        games++;
        written += records.size();
        if (worker == 0 && games % 200 == 0) {
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            fprintf(stderr, "worker 0: %llu games, %llu positions, %.0f positions a second; %llu in all\n",
                    (unsigned long long)games, (unsigned long long)written, written / s,
                    (unsigned long long)positionsIn(dir));
        }
    }
    fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: selfplay_data DIR POSITIONS [WORKERS] [NODES] [OPENINGS | chess960]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const uint64_t target = strtoull(argv[2], nullptr, 10);
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    const int workers = argc > 3 ? atoi(argv[3]) : int(processors > 0 ? processors : 1);
    const int nodes = argc > 4 ? atoi(argv[4]) : DEFAULT_NODES;
    if (workers < 1 || nodes < 1) {
        fprintf(stderr, "WORKERS and NODES must be at least 1\n");
        return 2;
    }
    mkdir(dir.c_str(), 0755);
    const char* openingsPath = argc > 5 ? argv[5] : "tests/strength/openings.txt";
    chess960Game = !strcmp(openingsPath, "chess960");
    const std::vector<std::string> openings = chess960Game ? std::vector<std::string>() : readOpenings(openingsPath);
    if (openings.empty() && !chess960Game)
        fprintf(stderr, "no openings in %s: games start from the initial position\n", openingsPath);
    clockMs();
    initSliderTables();
    initLeaperTables();
    castleByTheLaws(true);  // as the front ends play
    fprintf(stderr, "%d workers, %d nodes a move, until %llu positions (%llu now)\n", workers, nodes,
            (unsigned long long)target, (unsigned long long)positionsIn(dir));
    for (int w = 0; w < workers; w++) {
        const pid_t pid = fork();
        if (pid == 0) {
            runWorker(dir, w, target, nodes, openings);
            _exit(0);
        }
        if (pid < 0) fprintf(stderr, "cannot start worker %d\n", w);
    }
    while (wait(nullptr) > 0) {
    }
    fprintf(stderr, "%llu positions in %s\n", (unsigned long long)positionsIn(dir), dir.c_str());
}
