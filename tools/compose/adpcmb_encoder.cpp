// ADPCM-B encoding by following the decoder: d = (2m+1)·D/8 added or subtracted, then D scaled
// by the magnitude's factor out of 64 and kept within 127..24576.
#include "adpcmb_encoder.h"
#include "dsp/saturate.h"

#include <algorithm>
#include <cstdlib>

namespace compose {

namespace {
const int32_t kStepFactor[8] = {57, 57, 57, 57, 77, 102, 128, 153};

// The code whose decoded value lies nearest to `target`.
int bestCode(const AdpcmBDecoder& decoder, int32_t target) {
  int sign = target < decoder.value ? 8 : 0;
  int best = sign;
  int64_t bestError = INT64_MAX;
  for (int magnitude = 0; magnitude < 8; ++magnitude) {
    AdpcmBDecoder trial = decoder;
    adpcmbDecodeCode(&trial, sign | magnitude);
    int64_t error = std::llabs(static_cast<int64_t>(trial.value) - target);
    if (error < bestError) bestError = error, best = sign | magnitude;
  }
  return best;
}
}  // namespace

void adpcmbDecodeCode(AdpcmBDecoder* decoder, int code) {
  int magnitude = code & 7;
  int32_t delta = (2 * magnitude + 1) * decoder->step / 8;
  int32_t value = (code & 8) ? decoder->value - delta : decoder->value + delta;
  decoder->value = dsp::saturate16(value);
  decoder->step = std::clamp<int32_t>(decoder->step * kStepFactor[magnitude] / 64, 127, 24576);
}

std::vector<uint8_t> adpcmbEncode(const int16_t* samples, size_t count) {
  std::vector<uint8_t> bytes((count + 1) / 2, 0);
  AdpcmBDecoder decoder;
  int32_t last = 0;
  for (size_t i = 0; i < bytes.size() * 2; ++i) {
    int32_t target = i < count ? samples[i] : last;
    int code = bestCode(decoder, target);
    adpcmbDecodeCode(&decoder, code);
    bytes[i / 2] |= static_cast<uint8_t>((i % 2 == 0) ? code << 4 : code);
    last = target;
  }
  return bytes;
}

}  // namespace compose
