/*
 * Defines the evaluation state used when Search::IS_MAIN holds; other searches reach theirs
 * through helperState.
 */
#include "search/evaluation.h"

PawnTable mainPawnTable;
AccumulatorStack mainAccumulators;
