// Keys and timer 1: each operator's key is taken at the start of a sample from the KEY bits, the
// drum keys in rhythm mode and CSM's key-on; timer 1 runs in steps of 4 samples and, with CSM on,
// keys every channel of the first bank for one sample at each overflow.
#pragma once

#include "opl/chip.h"

namespace opl {

// Takes every operator's key: a key going on starts its attack from phase 0, one going off its
// release. True when this was a CSM key-on, which lasts this one sample.
bool takeKeys(Chip* chip);

// Runs timer 1 through `samples` samples.
void advanceTimer(Chip* chip, int samples);
// Samples from now to the end of the one after which timer 1 next overflows, when that overflow
// will key the channels (CSM on, timer running); 0 otherwise.
int samplesToCsmKeyOn(const Chip& chip);

}  // namespace opl
