// The laws of chess that playing a game does not need but a front end may:
// whether a set-up is a chess position, and whether the game has ended.
#pragma once

#include <string>
#include <vector>

// The words of a line, as white space parts them (FEN fields, a command's words).
std::vector<std::string> fieldsOf(const char* text);

// True when the line ("setboard FEN") holds a well-formed FEN of a position
// that can arise in chess as far as one set-up shows: every field it has well
// formed (a placement of eight ranks of eight files and the side, w or b, at
// least; castling of the letters KQkq, each once, or "-"; en passant "-" or a
// square of the third or sixth rank; halfmove and fullmove counts), one king
// of each colour, no pawn on the first or last rank, and the side not to move
// not in check.
bool isChessPosition(const char* line);

enum GameEnd {
    GAME_GOES_ON,
    WHITE_MATES,
    BLACK_MATES,
    STALEMATE,
    FIFTY_MOVE_RULE,        // a hundred plies without a capture or a pawn move
    THREEFOLD_REPETITION,   // the game position for the third time, the same side to move
    INSUFFICIENT_MATERIAL,  // no mate possible: kings alone, one minor piece, bishops all on one colour
};

// How the game stands with the side to move in the game position: mated or
// stalemated, or, when drawsByRule, drawn by the fifty-move rule, a threefold
// repetition since the last set-up or insufficient material.
GameEnd gameEnd(bool drawsByRule);
