// One FM sample of one channel: the algorithms' connections, op1's feedback and the operators'
// outputs, summed over the carriers as the chip sums them (fm_chip_output.h). Inline, for the
// sample loops of every kind of channel.
#pragma once
#include <cstdint>

#include "fm/fm_algorithms.h"
#include "fm/fm_engine.h"
#include "fm/operator.h"
#include "fm/tables.h"

namespace fm {

// Attenuation handed to the output stage: heard level, total level and tremolo. The chip caps it
// at 1023; anything from kSilentAttenuation on gives 0 either way, so the cap is left out, and
// the base is capped at kSilentAttenuation so that the sum stays within the output stage's table.
static_assert(kSilentAttenuation + kFmMostTremolo <= kFmMostAttenuation &&
                  2 * (kFmMaxLogSine + 4 * kFmMostAttenuation) + 1 < 2 * kFmPowerEntries,
              "the signed exponent table covers every attenuation the sample loop can make");

// How op1 feeds back on itself, worked out once per block: the sum of its last two outputs,
// shifted right by 10 - FB. The sum (at most 2 x 8168) times 2^FB, shifted right by 10, is the
// same number, and a factor of 0 turns feedback off without a test or a mask.
struct Feedback {
  int32_t factor;
};
inline Feedback channelFeedback(const FmChannel& ch) {
  return {ch.feedback ? 1 << ch.feedback : 0};
}

// An operator's output for its sine index (the top 10 bits of its phase) moved on by
// `modulation`, which wraps within the wave. Without a modulator the index is used as it is.
template <bool Modulated>
[[gnu::always_inline]] inline int32_t operatorAt(const FmOperatorTables& tables, uint32_t sine, uint32_t attenuation,
                                                 int32_t modulation) {
  return operatorOutputAt(tables, Modulated ? (sine + static_cast<uint32_t>(modulation)) & 1023 : sine, attenuation);
}

// One sample of one channel from its operators' sine indices and attenuations (as
// attenuationIndex() gives them): the carriers summed by the chip's Output rules. The algorithm
// is a template argument so that its connections fold into the code; op1's last two outputs
// come in and go out through `history` (newest first). With Noise, op4's output is `noise`
// whatever its phase and modulation.
template <int Algorithm, class Output, bool Noise = false>
[[gnu::always_inline]] inline int32_t channelSample(const FmOperatorTables& tables, const uint32_t sine[4],
                                                    const uint32_t attenuation[4], Feedback selfFeedback,
                                                    int32_t history[2], int32_t noise = 0) {
  constexpr Connections c = kAlgorithms[Algorithm];
  int32_t feedback = ((history[0] + history[1]) * selfFeedback.factor) >> 10;
  int32_t out1 = operatorAt<true>(tables, sine[0], attenuation[0], feedback);
  history[1] = history[0];
  history[0] = out1;
  int32_t out2 = operatorAt<c.op1ToOp2 != 0>(tables, sine[1], attenuation[1], (out1 & c.op1ToOp2) >> 1);
  int32_t out3 = operatorAt<(c.op1ToOp3 | c.op2ToOp3) != 0>(tables, sine[2], attenuation[2],
                                                            ((out1 & c.op1ToOp3) + (out2 & c.op2ToOp3)) >> 1);
  int32_t out4 = Noise ? noise
                       : operatorAt<(c.op1ToOp4 | c.op2ToOp4 | c.op3ToOp4) != 0>(
                             tables, sine[3], attenuation[3],
                             ((out1 & c.op1ToOp4) + (out2 & c.op2ToOp4) + (out3 & c.op3ToOp4)) >> 1);
  return Output::template carriers<Algorithm>(out1, out2, out3, out4);
}

}  // namespace fm
