// The test processes' mix accumulator (see the header).
#include "support/mix_accumulator.h"

#include "song/song.h"

int32_t* testMixAccumulator() {
  static int32_t accumulator[2 * song::kMixAccumulatorFrames];
  return accumulator;
}
