// Storage of the module-wide mix accumulator.
#include "song/mix_accumulator.h"

namespace song {

int32_t mixAccumulator[kMixAccumulatorFrames * 2];

}  // namespace song
