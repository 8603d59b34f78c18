// Storage of the module-wide mix accumulator.
#include "song/mix_accumulator.h"

int32_t mixAccumulator[kMixAccumulatorFrames * 2];
