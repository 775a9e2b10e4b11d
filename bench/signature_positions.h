// The positions of the search signature, shared by the benchmark and the
// tests that search from them.
#pragma once

#include <string>

// The signature positions: openings, middlegames, tactical tests, endgames
// and positions with the side to move in check, each with the depth of its
// search (chosen so that no single position dominates the total). A change of
// the search's behaviour changes the node total; the values the tests check
// are in tests/bench_expected.txt.
struct SignatureRow {
    const char* fen;  // as setboard takes it
    int depth;
};

const SignatureRow SignaturePositions[] = {
    // openings
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 7},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", 6},
    {"r1bqkbnr/pp1ppppp/2n5/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", 6},
    {"rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4", 5},
    {"r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3", 6},
    {"rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP3PPP/R1BQKB1R w KQ-- - 0 6", 5},
    // middlegames
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w ---- - 0 10", 5},
    {"2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b ---- - 0 1", 6},
    {"r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w ---- - 0 1", 5},
    {"rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq - 0 1", 6},
    {"2r1nrk1/p2q1ppp/bp1p4/n1pPp3/P1P1P3/2PBB1N1/4QPPP/R4RK1 w ---- - 0 1", 5},
    {"r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b ---- - 0 1", 6},
    {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ-- - 0 8", 5},
    {"r2q1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1PN1PN2/PB2BPPP/R2Q1RK1 w ---- - 0 10", 5},
    // tactical tests
    {"1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b ---- - 0 1", 7},
    {"3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w ---- - 0 1", 5},
    {"2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1P5/8 w ---- - 0 1", 7},
    {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w ---- - 0 1", 7},
    {"8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b ---- - 0 1", 7},
    {"5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN b ---- - 0 1", 6},
    {"r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w ---- - 0 1", 7},
    // endgames
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w ---- - 0 1", 7},
    {"8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w ---- - 0 1", 10},
    {"4k3/8/8/8/8/8/8/3QK3 w ---- - 0 1", 6},
    {"1K1k4/1P6/8/8/8/8/r7/2R5 w ---- - 0 1", 7},
    {"8/8/8/4k3/8/8/4P3/4K3 w ---- - 0 1", 9},
    {"8/3k4/8/2n5/8/2N2K2/5P2/8 w ---- - 0 1", 7},
    // the side to move in check
    {"rnbqk1nr/pppp1ppp/8/4p3/1b1P4/8/PPP1PPPP/RNBQKBNR w KQkq - 1 3", 7},
    {"r1bqkbnr/pppp1ppp/2nN4/4p3/4P3/8/PPPP1PPP/R1BQKBNR b KQkq - 0 4", 6},
    {"8/8/8/3k4/8/8/1q6/K7 w ---- - 0 1", 9},
};
constexpr int SIGNATURE_COUNT = int(sizeof SignaturePositions / sizeof SignaturePositions[0]);

// The console's set-up line of a signature position.
inline std::string signatureSetup(int i) { return std::string("setboard ") + SignaturePositions[i].fen; }
