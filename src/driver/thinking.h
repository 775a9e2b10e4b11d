// The thinking output of both modes: the search's report (search/report.h)
// that prints the header of a search and one line for each finished
// iteration or root fail-high, in the form of the mode (driver/mode.h).
#pragma once

#include "search/report.h"

extern const SearchReport ThinkingReport;

// Thinking lines are shown: always in the console, in the front-end mode
// until "nopost" and again after "post".
extern bool thinkingShown;
void postCommand(const char* line);
void nopostCommand(const char* line);
// As a freshly started engine has them: shown.
void resetThinking();

// The moves of a thinking line: the console's its first move, the front-end
// mode's the whole line the engine expects (engine/lines.h).
void printFirstMove(const SearchLine& line);
void printExpectedLine(const SearchLine& line);
