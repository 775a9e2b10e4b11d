// Tarnok: a chess engine for xboard front ends and the console.
#include <cstdio>

#include "board/attacks.h"
#include "board/position.h"
#include "driver/commands.h"
#include "driver/state.h"

int main() {
    clockMs();
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stdin, nullptr, _IONBF, 0);
    initSliderTables();
    initLeaperTables();
    printf("\nTarnok 0181 KW, a chess engine for xboard front ends and the console\n");
    printf("written in C++ with magic bitboards and alpha-beta search\n\n");
    setupPosition(INITIAL_POSITION);
    commandLoop();
}
