// The engine as it has just started, for a harness that runs many sessions
// in one process (the fuzz target, the tests): every owner of state puts its
// own back, the mode is chosen, and the start-up's table and initial position
// are set up again. The console's speed check is not run: the harness sets
// the speed.
#pragma once

#include "board/game.h"
#include "board/movetext.h"
#include "board/position.h"
#include "driver/clock.h"
#include "driver/gameflow.h"
#include "driver/listen.h"
#include "driver/mode.h"
#include "driver/selftest.h"
#include "driver/thinking.h"
#include "driver/uci.h"
#include "engine/game.h"
#include "engine/strength.h"
#include "search/limits.h"
#include "search/threads.h"
#include "search/tt.h"

inline void startFreshEngine(bool xboard, int tableMegabytes) {
    resetGamePosition();
    resetDebugLines();
    resetMoveText();
    resetSearchState();
    resetHelpers();
    ttReset();
    resetGameRecord();
    resetGameFlow();
    resetListening();
    resetThinking();
    resetUci();
    resetClocks();
    resetStrength();
    chooseMode(xboard);
    memoryMB = tableMegabytes;
    ttResize();
    setupPosition(INITIAL_POSITION);
}
