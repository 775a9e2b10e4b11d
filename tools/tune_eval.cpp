// The tuner of the strong profile's evaluation (eval/tapered.h): fits its
// weights (eval/weights.h) to the results of the engine's own games by the
// logistic method, the error between each position's result and a sigmoid
// of its evaluation made as small as it goes.
//
//   tune_eval extract GAMES.txt... > positions.txt
//       the quiet positions of the games that build/uci_match -o wrote
//       (DIR/games.txt): after the first OPENING_PLIES plies, not in check,
//       with no capture that wins material by its exchange; each with the
//       game's result for White (1, 0.5, 0). A FEN and the result a line.
//   tune_eval fit positions.txt [PASSES] [PULL] > weights.txt
//       fits the scale of the sigmoid first, then every weight by gradient
//       descent (Adam) over all the positions, PASSES times (400); prints
//       the table of weights.cpp, and on standard error the error before
//       and after. The pawn's material stays as it is (it sets the scale of
//       every other weight), and each weight is pulled towards its starting
//       value by PULL (1e-7) times the square of its distance from it: the
//       material and the placement of a piece can trade values between them
//       without changing a single evaluation, and would drift without it.
//
// docs/strength.md gives the commands that made the table in the source.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/game.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "board/position.h"
#include "engine/game.h"
#include "engine/rules.h"
#include "eval/tapered.h"
#include "search/ordering.h"

namespace {

constexpr int OPENING_PLIES = 16;  // the openings' eight, and four moves more
constexpr int POSITIONS_A_GAME = 25;  // at most, drawn at random: positions of one game are alike

// The game position as FEN, castling as the standard letters.
std::string fenOf() {
    std::string fen;
    for (int rank = 7; rank >= 0; rank--) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            const int s = rank * 8 + file;
            const int piece = int(gamePieces[s]);
            if (piece == EMPTY) {
                empty++;
                continue;
            }
            if (empty) fen += char('0' + empty), empty = 0;
            const char letter = " ?pnbrqk"[piece];  // by piece code, PAWN = 2
            fen += (gameBoard[WHITE] & SetMask[s]) ? char(letter - 32) : letter;
        }
        if (empty) fen += char('0' + empty);
        if (rank) fen += '/';
    }
    fen += sideToMove == WHITE ? " w - - 0 1" : " b - - 0 1";
    return fen;
}

// Quiet: not in check, and no capture wins material by its exchange.
bool quiet() {
    if (inCheck(gameBoard, sideToMove)) return false;
    Move list[MAX_MOVES];
    const int count = generateCaptures(gameBoard, gamePieces, list, sideToMove, lastMove);
    for (int i = 0; i < count; i++)
        if (staticExchange(gameBoard, list[i]) > 0) return false;
    return true;
}

int extract(int argc, char** argv) {
    std::mt19937 random(20261222);
    int written = 0;
    for (int a = 2; a < argc; a++) {
        std::ifstream in(argv[a]);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string result, start;
            words >> result >> start;
            const double white = result == "1-0" ? 1.0 : result == "0-1" ? 0.0 : 0.5;
            if (result != "1-0" && result != "0-1" && result != "1/2-1/2") continue;
            if (start == "fen") {
                std::string fen, field;
                for (int i = 0; i < 6 && words >> field; i++) fen += (i ? " " : "") + field;
                setUpStandardGame(("setboard " + fen).c_str());
            } else {
                newGame();
            }
            std::string word;
            words >> word;  // "moves"
            std::vector<std::string> found;
            for (int ply = 0; words >> word; ply++) {
                const Move m = legalUserMove(word.c_str());
                if (!m) break;
                playUserMove(m);
                if (ply + 1 >= OPENING_PLIES && gameEnd(true) == GAME_GOES_ON && quiet()) found.push_back(fenOf());
            }
            std::shuffle(found.begin(), found.end(), random);
            for (size_t i = 0; i < found.size() && i < size_t(POSITIONS_A_GAME); i++, written++)
                printf("%s %.1f\n", found[i].c_str(), white);
        }
    }
    fprintf(stderr, "tune_eval: %d positions\n", written);
    return 0;
}

// One position as the fit sees it: its terms, phase, scale and result.
struct Sample {
    std::vector<std::pair<int16_t, int16_t>> terms;  // term, White's number less Black's
    int phase, scale;
    float result;
};

double evaluationOf(const Sample& s, const std::vector<double>& mg, const std::vector<double>& eg) {
    double m = 0, e = 0;
    for (const auto& t : s.terms) m += t.second * mg[size_t(t.first)], e += t.second * eg[size_t(t.first)];
    return (m * s.phase + e * (FULL_PHASE - s.phase)) / FULL_PHASE * s.scale / FULL_SCALE;
}

double sigmoid(double k, double score) { return 1.0 / (1.0 + std::pow(10.0, -k * score / 400.0)); }

double meanError(const std::vector<Sample>& samples, double k, const std::vector<double>& mg,
                 const std::vector<double>& eg) {
    double sum = 0;
    for (const Sample& s : samples) {
        const double d = s.result - sigmoid(k, evaluationOf(s, mg, eg));
        sum += d * d;
    }
    return sum / double(samples.size());
}

int fit(int argc, char** argv) {
    const int passes = argc > 3 ? atoi(argv[3]) : 400;
    const double pull = argc > 4 ? atof(argv[4]) : 1e-7;
    std::vector<Sample> samples;
    std::ifstream in(argv[2]);
    EvalTrace trace;
    for (std::string line; std::getline(in, line);) {
        const size_t cut = line.rfind(' ');
        if (cut == std::string::npos) continue;
        setUpStandardGame(("setboard " + line.substr(0, cut)).c_str());
        traceEvaluation(gameBoard, sideToMove, trace);
        Sample s;
        for (int t = 0; t < TERM_COUNT; t++)
            if (trace.counts[t]) s.terms.push_back({int16_t(t), trace.counts[t]});
        s.phase = trace.phase;
        s.scale = trace.scale;
        s.result = float(atof(line.c_str() + cut + 1));
        samples.push_back(std::move(s));
    }
    if (samples.empty()) {
        fprintf(stderr, "tune_eval: no positions in %s\n", argv[2]);
        return 1;
    }
    std::vector<double> mg(TERM_COUNT), eg(TERM_COUNT);
    for (int t = 0; t < TERM_COUNT; t++) mg[size_t(t)] = evalWeights[t].mg, eg[size_t(t)] = evalWeights[t].eg;
    const std::vector<double> startMg = mg, startEg = eg;
    // The sigmoid's scale that fits the weights as they are, to a thousandth.
    double k = 1.0;
    for (double step = 0.5; step > 0.001; step /= 2) {
        const double here = meanError(samples, k, mg, eg);
        if (meanError(samples, k + step, mg, eg) < here) k += step;
        else if (meanError(samples, k - step, mg, eg) < here) k -= step;
    }
    fprintf(stderr, "tune_eval: %zu positions, scale %.3f, error %.6f\n", samples.size(), k, meanError(samples, k, mg, eg));
    // Adam: each weight by its own step, from the mean gradient of a pass.
    std::vector<double> gm(TERM_COUNT), ge(TERM_COUNT), m1(2 * TERM_COUNT), m2(2 * TERM_COUNT);
    const double rate = 0.5, beta1 = 0.9, beta2 = 0.999;
    for (int pass = 1; pass <= passes; pass++) {
        std::fill(gm.begin(), gm.end(), 0.0);
        std::fill(ge.begin(), ge.end(), 0.0);
        for (const Sample& s : samples) {
            const double p = sigmoid(k, evaluationOf(s, mg, eg));
            // d(error)/d(score), the score's own factors left to each term.
            const double common = -2.0 * (s.result - p) * p * (1 - p) * k * std::log(10.0) / 400.0 * s.scale / FULL_SCALE;
            const double toMg = common * s.phase / FULL_PHASE, toEg = common * (FULL_PHASE - s.phase) / FULL_PHASE;
            for (const auto& t : s.terms) gm[size_t(t.first)] += toMg * t.second, ge[size_t(t.first)] += toEg * t.second;
        }
        for (int t = 0; t < TERM_COUNT; t++)
            for (int half = 0; half < 2; half++) {
                if (t == MATERIAL) continue;  // the pawn, the scale of the rest
                const size_t i = size_t(2 * t + half);
                const double distance = (half ? eg : mg)[size_t(t)] - (half ? startEg : startMg)[size_t(t)];
                const double g = (half ? ge : gm)[size_t(t)] / double(samples.size()) + 2 * pull * distance;
                m1[i] = beta1 * m1[i] + (1 - beta1) * g;
                m2[i] = beta2 * m2[i] + (1 - beta2) * g * g;
                const double step = rate * (m1[i] / (1 - std::pow(beta1, pass))) /
                                    (std::sqrt(m2[i] / (1 - std::pow(beta2, pass))) + 1e-8);
                (half ? eg : mg)[size_t(t)] -= step;
            }
        if (pass % 50 == 0)
            fprintf(stderr, "tune_eval: pass %d, error %.6f\n", pass, meanError(samples, k, mg, eg));
    }
    // The table, as weights.cpp holds it: each block under its name, eight a line.
    printf("PhasedWeight evalWeights[TERM_COUNT] = {\n");
    for (int t = 0; t < TERM_COUNT;) {
        const char* name = termName(t);
        printf("    // %s\n   ", name);
        for (int inLine = 0; t < TERM_COUNT && strcmp(termName(t), name) == 0; t++, inLine++) {
            if (inLine == 8) printf("\n   "), inLine = 0;
            printf(" {%ld, %ld},", std::lround(mg[size_t(t)]), std::lround(eg[size_t(t)]));
        }
        printf("\n");
    }
    printf("};\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    initSliderTables();
    initLeaperTables();
    if (argc >= 3 && strcmp(argv[1], "extract") == 0) return extract(argc, argv);
    if (argc >= 3 && strcmp(argv[1], "fit") == 0) return fit(argc, argv);
    fprintf(stderr, "usage: tune_eval extract GAMES.txt... > positions.txt\n"
                    "       tune_eval fit positions.txt [PASSES] > weights.txt\n");
    return 2;
}
