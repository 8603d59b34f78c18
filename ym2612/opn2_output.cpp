// The OPN2's output (see the header).
#include "ym2612/opn2_output.h"

#include "dsp/saturate.h"

namespace ym2612 {

// Division rounds towards 0. Only six channels at the clamp reach past 16 bits (+32768).
int16_t opn2Output(int32_t sum) { return dsp::saturate16(sum * 8192 / 390); }

}  // namespace ym2612
