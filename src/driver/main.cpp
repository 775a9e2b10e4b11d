// Tarnok: a chess engine for xboard front ends and the console.
#include <csignal>
#include <cstdio>

#include "board/attacks.h"
#include "board/position.h"
#include "book/polyglot.h"
#include "driver/commands.h"
#include "driver/selftest.h"
#include "driver/state.h"
#include "search/tt.h"

int main() {
    clockMs();
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stdin, nullptr, _IONBF, 0);
    initSliderTables();
    initLeaperTables();
    ttResize();
    if (bookEnabled) openBook();
    printf("\nTarnok 0181 KW, a chess engine for xboard front ends and the console\n");
    printf("magic bitboards, alpha-beta with a transposition table, Polyglot book\n\n");
    setupPosition(INITIAL_POSITION);
    speedCheck();
    signal(SIGINT, SIG_IGN);
    commandLoop();
}
