// The thinking output of both modes: the search's report (search/report.h)
// that prints the header of a search and one line for each finished
// iteration or root fail-high, in the form of the mode (driver/mode.h).
#pragma once

#include "search/report.h"

extern const SearchReport ThinkingReport;

// Whether thinking lines are shown: after "post", not after "nopost", and
// before either as the mode starts (EngineMode::thinkingAtStart): always in
// the console, which has neither command; in the front-end mode not, so that
// a front end that asks for neither (KDE Knights, which takes any line naming
// a move for a move) sees none.
bool thinkingShown();
void postCommand(const char* line);
void nopostCommand(const char* line);
// As a freshly started engine has them: neither post nor nopost said.
void resetThinking();

// The moves of a thinking line: the console's its first move, the front-end
// mode's the whole line the engine expects (engine/lines.h).
void printFirstMove(const SearchLine& line);
void printExpectedLine(const SearchLine& line);
