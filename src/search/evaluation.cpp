/*
 * Storage for the pawn table threadPawnTable returns under IS_MAIN; other searches use
 * helperState's.
 */
#include "search/evaluation.h"

PawnTable mainPawnTable;
