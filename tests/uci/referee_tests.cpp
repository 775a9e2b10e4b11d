// The match referee's rules and its reading of the engines' lines: what ends
// a game, the PGN's move text, the FENs it refuses, and the info, bestmove
// and option lines it takes or calls malformed.
#include <gtest/gtest.h>

#include "uci/referee.h"
#include "uci/uci_lines.h"

namespace {

RefereeGame gameOf(const std::string& fen, const std::string& moves = "") {
    RefereeGame game;
    EXPECT_EQ(game.start(fen), "") << fen;
    std::istringstream in(moves);
    for (std::string m; in >> m;) {
        EXPECT_TRUE(game.isLegal(m)) << m;
        game.play(m);
    }
    return game;
}

TEST(Referee, Endings) {
    struct Case {
        const char* fen;
        const char* moves;
        RefereeGame::Ending ending;
    };
    const Case cases[] = {
        {"", "f2f3 e7e5 g2g4 d8h4", RefereeGame::CHECKMATE},
        {"", "e2e4 e7e5", RefereeGame::PLAYING},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "", RefereeGame::STALEMATE},
        {"7k/8/6K1/8/8/8/8/6B1 w - - 0 1", "", RefereeGame::NO_MATERIAL},
        {"7k/8/6K1/8/8/8/8/6N1 w - - 0 1", "", RefereeGame::NO_MATERIAL},
        {"6bk/8/6K1/8/8/8/8/5B2 w - - 0 1", "", RefereeGame::NO_MATERIAL},  // bishops on squares of one colour
        {"5b1k/8/6K1/8/8/8/8/5B2 w - - 0 1", "", RefereeGame::PLAYING},    // of both colours
        {"6nk/8/6K1/8/8/8/8/6N1 w - - 0 1", "", RefereeGame::PLAYING},
        // The hundredth quiet ply ends the game; a capture or a pawn move resets the count.
        {"7k/8/6K1/8/8/8/8/5R1r w - - 98 80", "f1f2", RefereeGame::PLAYING},
        {"7k/8/6K1/8/8/8/8/5R1r w - - 98 80", "f1f2 h1h2", RefereeGame::FIFTY_MOVES},
        {"7k/8/6K1/8/8/8/7P/5R1r w - - 98 80", "h2h3 h1g1", RefereeGame::PLAYING},
        {"6k1/5ppp/8/8/8/8/8/R3K3 w - - 99 80", "a1a8", RefereeGame::CHECKMATE},  // mate comes first
        // The initial position for the third time; and only for the second
        // when the first time still had castling rights.
        {"", "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", RefereeGame::REPETITION},
        {"", "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1", RefereeGame::PLAYING},
        {"r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1", "h1h2 a8a7 h2h1 a7a8 h1h2 a8a7 h2h1 a7a8", RefereeGame::PLAYING},
        {"r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1", "h1h2 a8a7 h2h1 a7a8 h1h2 a8a7 h2h1 a7a8 h1h2 a8a7",
         RefereeGame::REPETITION},
        // An en-passant square counts only where a pawn can take there.
        {"4k3/8/8/8/4p3/8/3P4/4K2N w - - 0 1", "d2d4 e8d8 h1g3 d8e8 g3h1 e8d8 h1g3 d8e8 g3h1",
         RefereeGame::PLAYING},
        {"4k3/8/8/8/4p3/8/3P4/4K2N w - - 0 1", "d2d4 e8d8 h1g3 d8e8 g3h1 e8d8 h1g3 d8e8 g3h1 e8d8 h1g3 d8e8 g3h1",
         RefereeGame::REPETITION},
        {"4k2n/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4 h8g6 e1d1 g6h8 d1e1 h8g6 e1d1 g6h8 d1e1", RefereeGame::REPETITION},
    };
    for (const Case& c : cases) EXPECT_EQ(gameOf(c.fen, c.moves).ending(), c.ending) << c.fen << " " << c.moves;
}

TEST(Referee, MatingMaterialOnAFlagFall) {
    struct Case {
        const char* fen;
        bool white, black;  // whether each can mate
    };
    const Case cases[] = {
        {"7k/8/6K1/8/8/8/8/6N1 w - - 0 1", false, false},  // a knight alone against a lone king
        {"7k/8/6K1/8/8/8/P7/6N1 w - - 0 1", true, false},
        {"7k/7p/6K1/8/8/8/8/6B1 w - - 0 1", true, true},  // a bishop, with the pawn in the way
        {"7k/8/6K1/8/8/8/8/5BB1 w - - 0 1", true, false},
    };
    for (const Case& c : cases) {
        RefBoard b;
        int fullmove;
        ASSERT_EQ(readFen(c.fen, b, fullmove), "");
        EXPECT_EQ(canMate(b, 0), c.white) << c.fen;
        EXPECT_EQ(canMate(b, 1), c.black) << c.fen;
    }
}

TEST(Referee, MoveText) {
    struct Case {
        const char* fen;
        const char* moves;
        const char* san;  // of the last move
    };
    const Case cases[] = {
        {"", "e2e4", "e4"},
        {"", "g1f3", "Nf3"},
        {"", "f2f3 e7e5 g2g4 d8h4", "Qh4#"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "O-O-O"},
        {"4k3/8/8/8/8/8/4K3/R6R w - - 0 1", "a1d1", "Rad1"},    // rooks on one rank: the file
        {"4k3/8/8/8/R7/8/8/R3K3 w - - 0 1", "a4a3", "R4a3"},    // on one file: the rank
        {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", "a1b2", "Qa1b2"},  // one rival on each: both
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
        {"3rk3/2P5/8/8/8/8/8/4K3 w - - 0 1", "c7d8q", "cxd8=Q+"},
        {"4k3/2P5/8/8/8/8/8/4K3 w - - 0 1", "c7c8n", "c8=N"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", "Ra8+"},
        {"6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", "Ra8#"},
        {"6k1/5ppp/8/8/8/8/1r6/R3K3 w - - 0 1", "a1a8", "Ra8+"},  // the rook can come between
        {"6k1/5ppp/8/8/8/8/4K3/r6R w - - 0 1", "h1a1", "Rxa1"},
    };
    for (const Case& c : cases) {
        RefereeGame game = gameOf(c.fen, c.moves);
        EXPECT_EQ(game.sans.back(), c.san) << c.fen << " " << c.moves;
    }
}

TEST(Referee, RefusedFens) {
    const char* const refused[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",        // seven ranks
        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // a rank of nine
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w kq - 0 1",  // no white king
        "4k3/8/8/8/8/8/8/4K2R w Q - 0 1",                          // no rook for the right
        "4k3/8/8/8/8/8/8/P3K3 w - - 0 1",                          // a pawn on the first rank
        "4k3/8/8/8/8/4P3/8/4K3 b - e3 0 1",                        // no double step past e3
        "4k3/8/8/8/8/8/8/R3K3 b - e6 0 1",
        "4k3/8/8/8/8/8/8/4R2K w - - 0 1",  // the side not to move in check
        "4k3/8/8/8/8/8/8/4K3 w - - -1 1",
    };
    for (const char* fen : refused) {
        RefBoard b;
        int fullmove;
        EXPECT_NE(readFen(fen, b, fullmove), "") << fen;
    }
    RefBoard b;
    int fullmove;
    EXPECT_EQ(readFen("4k3/8/8/8/4P3/8/8/4K3 b - e3 0 31", b, fullmove), "");
    EXPECT_EQ(fullmove, 31);
    EXPECT_EQ(b.enPassant, squareOf("e3", 0));
}

TEST(Referee, InfoLines) {
    RefBoard start;
    int fullmove;
    ASSERT_EQ(readFen(INITIAL_FEN, start, fullmove), "");
    struct Case {
        const char* line;
        bool wellFormed;
    };
    const Case cases[] = {
        {"info depth 12 seldepth 18 multipv 1 score cp 31 nodes 123 nps 456 hashfull 10 tbhits 0 time 5 pv e2e4 e7e5",
         true},
        {"info depth 3 score mate -2 lowerbound nodes 1 pv d2d4", true},
        {"info depth 9 currmove g1f3 currmovenumber 3", true},
        {"info string anything at all: depth x pv z9z9", true},
        {"info nodes 10 refutation e2e4 d7d5 currline 1 d2d4 d7d5 cpuload 500 sbhits 0", true},
        {"info depth 3 score cp 20 pv e2e5", false},     // illegal in the line
        {"info depth 3 score cp 20 pv e2e4 e2e4", false},
        {"info currmove e7e5", false},                    // not the side to move
        {"info depth x", false},
        {"info score 20", false},
        {"info score mate 0 pv e2e4", false},
        {"info hashfull 1001", false},
        {"info depth 3 wdl 500 400 100", false},          // not a keyword of the protocol
        {"info pv", false},
        {"info", false},
    };
    for (const Case& c : cases) {
        InfoLine info;
        EXPECT_EQ(readInfo(c.line, start, info).empty(), c.wellFormed) << c.line;
    }
    InfoLine info;
    ASSERT_EQ(readInfo("info depth 7 score mate 3 upperbound nodes 9 pv e2e4 e7e5", start, info), "");
    EXPECT_TRUE(info.hasScore && info.mate && info.upperbound && !info.lowerbound);
    EXPECT_EQ(info.score, 3);
    EXPECT_EQ(info.depth, 7);
    EXPECT_EQ(info.pv, (std::vector<std::string>{"e2e4", "e7e5"}));
}

TEST(Referee, BestMoveAndOptionLines) {
    struct Case {
        const char* line;
        const char* move;
        const char* ponder;
        bool wellFormed;
    };
    const Case bestmoves[] = {
        {"bestmove e2e4", "e2e4", "", true},
        {"bestmove e7e8q ponder a2a1n", "e7e8q", "a2a1n", true},
        {"bestmove", "", "", false},
        {"bestmove e2e4 ponder", "e2e4", "", false},
        {"bestmove e2e4 e7e5", "e2e4", "", false},
        {"bestmove E2E4", "E2E4", "", false},
        {"bestmove 0000", "0000", "", false},  // never asked in a position without moves
    };
    for (const Case& c : bestmoves) {
        std::string move, ponder;
        EXPECT_EQ(readBestMove(c.line, move, ponder).empty(), c.wellFormed) << c.line;
        if (c.wellFormed) {
            EXPECT_EQ(move + "|" + ponder, std::string(c.move) + "|" + c.ponder);
        }
    }
    EngineOption option;
    ASSERT_EQ(readOption("option name Skill Level type spin default 20 min 0 max 20", option), "");
    EXPECT_EQ(option.name + "|" + option.type, "Skill Level|spin");
    EXPECT_EQ(option.max, 20);
    option = {};
    ASSERT_EQ(readOption("option name Style type combo default Normal var Solid var Normal var Risky", option), "");
    EXPECT_EQ(option.choices, (std::vector<std::string>{"Solid", "Normal", "Risky"}));
    option = {};
    ASSERT_EQ(readOption("option name Debug Log File type string default ", option), "");
    EXPECT_EQ(option.name, "Debug Log File");
    for (const char* bad : {"option type spin", "option name Hash type spin default 1", "option name X type slider",
                            "option Hash"}) {
        option = {};
        EXPECT_NE(readOption(bad, option), "") << bad;
    }
}

}  // namespace
