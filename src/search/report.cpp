/*
 * Empty callbacks, installed from the start, let the search call searchReport without null checks.
 */
#include "search/report.h"

namespace {

void startNothing() {}
void reportNoLine(const SearchLine&) {}

}  // namespace

const SearchReport SilentReport = {startNothing, reportNoLine, startNothing};
const SearchReport* searchReport = &SilentReport;
