// Tarnok: a chess engine for xboard front ends and the console.
#include <csignal>
#include <cstdio>

#include "board/attacks.h"
#include "board/game.h"
#include "board/position.h"
#include "book/polyglot.h"
#include "driver/commands.h"
#include "driver/mode.h"
#include "driver/options.h"
#include "driver/uci.h"
#include "eval/network/embedded.h"
#include "engine/game.h"
#include "engine/strength.h"
#include "search/limits.h"
#include "search/tt.h"

// Where an installed engine finds its book when the working directory has none.
#ifndef TARNOK_SHARED_BOOK
#define TARNOK_SHARED_BOOK "/usr/local/share/games/tarnok/book.bin"
#endif

namespace {

// The book the command line names, else book.bin here, else the installed one.
void openChosenBook(const char* path, bool uci) {
    if (path) {
        if (openBookFile(path)) return;
        if (uci)
            noteUnopenedBook(path);
        else
            printf("# cannot open book %s; playing without a book\n", path);
        return;
    }
    openBook();
    if (!bookFile) openBookFile(TARNOK_SHARED_BOOK);
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = readOptions(argc, argv);
    chooseMode(options.xboard);
    clockMs();
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stdin, nullptr, _IONBF, 0);
    initSliderTables();
    initLeaperTables();
    ttResize();
    // The front ends' strong profile evaluates with the network; a path
    // forced by TARNOK_NETWORK_PATH that the processor lacks is said on
    // standard error (the UCI mode speaks only when spoken to).
    const std::string networkNote = startNetwork();
    if (!networkNote.empty()) fprintf(stderr, "%s\n", networkNote.c_str());
    // Without a book the probe still runs and says it found none, exactly as
    // when no book file exists.
    if (bookEnabled && !options.noBook) openChosenBook(options.bookPath, options.uci);
    bookTurnedOff = options.noBook;
    // A user who names a book wants it used, in UCI too.
    setOwnBookDefault(options.bookPath != nullptr);
    // A chosen strength plays other games in every process, unless asked not to.
    seedStrength(options.fixedSeed ? options.seed : freshStrengthSeed());
    // The UCI mode prints nothing before the front end's first line, and
    // measures no speed: it starts at once.
    if (options.uci) {
        setupPosition(INITIAL_POSITION);
        signal(SIGINT, SIG_IGN);
        runUci(nullptr);
    }
    engineMode->printBanner();
    setupPosition(INITIAL_POSITION);
    printBoard(gameBoard, gamePieces);
    engineMode->finishStartUp();
    signal(SIGINT, SIG_IGN);
    commandLoop();
}
