// The match referee's rules and its reading of the engines' lines: what ends
// a game, the PGN's move text, the FENs it refuses, and the info, bestmove
// and option lines it takes or calls malformed.
#include <gtest/gtest.h>

#include <set>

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

// Chess960 castling, as the king taking its own rook: the move, whether it is
// legal, and White's first rank after it.
TEST(Referee, Chess960Castling) {
    struct Case {
        const char* fen;
        const char* move;
        bool legal;
        const char* firstRank;  // the castling side's, after the move, from the a-file
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/RK6 w A - 0 1", "b1a1", true, "--KR----"},    // king and rook side by side
        {"2r1k3/8/8/8/8/8/8/RK6 w A - 0 1", "b1a1", false, ""},         // the king's target attacked
        {"4k3/8/8/8/8/8/8/6KR w H - 0 1", "g1h1", true, "-----RK-"},    // the king stands still
        {"4k3/8/8/8/8/8/8/4KR2 w F - 0 1", "e1f1", true, "-----RK-"},   // the rook stands still
        {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1", true, "-----RK-"},   // the two swap squares
        {"4k3/8/8/8/8/8/8/1K4NR w H - 0 1", "b1h1", false, ""},         // a knight on the path
        {"4k3/8/8/8/8/8/8/1RKN4 w B - 0 1", "c1b1", false, ""},         // a knight on the rook's target
        {"4k3/8/8/8/8/8/8/1RK5 w B - 0 1", "c1b1", true, "--KR----"},   // the king stands still on c1
        {"4k3/8/8/8/8/8/5r2/1K5R w H - 0 1", "b1h1", false, ""},        // a square the king crosses attacked
        {"4k3/8/8/8/8/8/8/1K5R w - - 0 1", "b1h1", false, ""},          // no right
        {"4k3/8/8/8/8/8/8/4K1RR w G - 0 1", "e1g1", true, "-----RKR"},  // Shredder: the inner rook
        {"4k3/8/8/8/8/8/8/4K1RR w K - 0 1", "e1h1", false, ""},         // X-FEN: the outer, blocked
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1h1", true, "-----RK-"},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", false, ""},         // chess's notation is a king's step
        {"r3k3/8/8/8/8/8/8/4K3 b a - 0 1", "e8a8", true, "--kr----"},  // Black, Shredder's small letter
    };
    for (const Case& c : cases) {
        RefereeGame game;
        ASSERT_EQ(game.start(c.fen, true), "") << c.fen;
        EXPECT_EQ(game.isLegal(c.move), c.legal) << c.fen << " " << c.move;
        if (!c.legal) continue;
        const int side = game.board.side;
        game.play(c.move);
        EXPECT_EQ(std::string(game.board.square + 56 * side, 8), c.firstRank) << c.fen << " " << c.move;
        EXPECT_EQ(game.sans.back(), squareOf(c.move, 2) > squareOf(c.move, 0) ? "O-O" : "O-O-O") << c.fen;
        EXPECT_FALSE(game.board.rights[2 * side] || game.board.rights[2 * side + 1]) << c.fen;
    }
}

// The rights follow their rooks: lost when the rook moves or is taken, the
// other side's kept; a FEN's rights need their rooks.
TEST(Referee, Chess960Rights) {
    RefereeGame game;
    ASSERT_EQ(game.start("r3kn1r/8/8/8/8/8/8/R3K2R w HAha - 0 1", true), "");
    EXPECT_TRUE(game.isLegal("e1h1") && game.isLegal("e1a1"));
    game.play("h1h8");  // White's rook leaves and takes Black's
    EXPECT_EQ(std::string(game.board.rights, game.board.rights + 4), std::string({false, true, false, true}));
    EXPECT_TRUE(game.isLegal("e8a8"));
    game.play("a8a7");
    EXPECT_FALSE(game.board.rights[3]);
    EXPECT_TRUE(game.isLegal("e1a1"));
    RefBoard b;
    int fullmove;
    EXPECT_NE(readFen("4k3/8/8/8/8/8/8/4K2R w G - 0 1", b, fullmove, true), "");  // no rook on g1
    EXPECT_NE(readFen("4k3/8/8/8/8/8/8/R3K3 w K - 0 1", b, fullmove, true), "");  // none on the king's side
    EXPECT_NE(readFen("4k3/8/8/8/8/8/4K3/7R w H - 0 1", b, fullmove, true), "");  // the king off its rank
}

// The start positions by number: the published first three, the chess one,
// the last; and all 960 different, each with its bishops on squares of both
// colours and its king between its rooks.
TEST(Referee, Chess960StartPositions) {
    EXPECT_EQ(chess960Fen(0), "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1");
    EXPECT_EQ(chess960Fen(1).substr(0, 8), "bqnbnrkr");
    EXPECT_EQ(chess960Fen(2).substr(0, 8), "bqnnrbkr");
    EXPECT_EQ(chess960Fen(518), INITIAL_FEN);
    EXPECT_EQ(chess960Fen(959).substr(0, 8), "rkrnnqbb");
    std::set<std::string> seen;
    for (int n = 0; n < 960; n++) {
        const std::string rank = chess960Fen(n).substr(0, 8);
        seen.insert(rank);
        const size_t king = rank.find('k'), bishop = rank.find('b');
        EXPECT_TRUE(rank.find('r') < king && rank.rfind('r') > king) << n;
        EXPECT_NE(bishop % 2, rank.rfind('b') % 2) << n;
        RefereeGame game;
        EXPECT_EQ(game.start(chess960Fen(n), true), "") << n;
    }
    EXPECT_EQ(seen.size(), 960u);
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
