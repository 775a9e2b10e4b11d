#include "eval/network/network.h"

// Empty (no buckets) until a load succeeds.
Network activeNetwork;
