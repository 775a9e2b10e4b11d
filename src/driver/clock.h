// Clock commands: the seconds the engine may spend on its next move.
#pragma once

void levelCommand(const char* line);
void timeCommand(const char* line);
void otimCommand(const char* line);

// Largest node budget: the node counter is 32-bit, and a budget it cannot
// reach would leave only the depth limit to end the search.
constexpr double MAX_NODE_BUDGET = 4294967295.0;

// Nodes a search may visit in seconds at the given speed.
double nodeBudgetFor(double seconds, double nodesPerSecond);
