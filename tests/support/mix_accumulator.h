// An accumulator for the songs a test plays, as the module hands its own to the song it plays:
// one per test process, used by one song's render at a time.
#pragma once
#include <cstdint>

int32_t* testMixAccumulator();
