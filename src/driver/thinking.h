// The thinking output of both modes: the search's report (search/report.h)
// that prints the header of a search and one line for each finished
// iteration or root fail-high, in the form of the mode (driver/mode.h).
#pragma once

#include "search/report.h"

extern const SearchReport ThinkingReport;
