#include "driver/thinking.h"

#include <cstdio>

#include "driver/convert.h"
#include "driver/mode.h"
#include "driver/movetext.h"
#include "driver/state.h"

void printSearchHeader() {
    printf("#NPS: %f\n", npsEstimate);
    fputs(engineMode->columnLine, stdout);
}

void printThinkingLine(int depth, int score, Move move) {
    printf("%i %i %i %lu ", depth, engineMode->thinkingScore(score), toInteger(elapsedSeconds * 100),
           (unsigned long)nodeCount);
    printMoveLine(move);
}
