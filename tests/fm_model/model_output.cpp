// The model's operator outputs and channel values (see the header).
#include "model_output.h"

#include "model_tables.h"

namespace fm_model {

// The quarter-wave index mirrored in the second and fourth quarters, its log-sine plus four
// log-sine units per envelope unit, turned back into a magnitude by the exponent; phase bit 9
// is the sign. The log-domain sum stays below 2137 + 4 x 1023, short of the chip's clamp at 8191.
int32_t sineOutput(uint32_t phase, uint32_t attenuation) {
  const WaveTables& tables = waveTables();
  const uint32_t quarter = (phase & 0x100) ? 255 - (phase & 255) : phase & 255;
  const uint32_t logValue = tables.logSine[quarter] + 4 * attenuation;
  const int32_t magnitude = ((tables.exponent[255 - (logValue & 255)] + 1024) * 4) >> (logValue >> 8);
  return (phase & 0x200) ? -magnitude : magnitude;
}

// Linear in the attenuation: the noise skips the exponent.
int32_t noiseOutput(bool noiseBit, uint32_t attenuation) {
  const int32_t magnitude = 2 * (1023 - int32_t(attenuation));
  return noiseBit ? -magnitude : magnitude;
}

const Algorithm kAlgorithms[8] = {
    {{0, 0b0001, 0b0010, 0b0100}, 0b1000},  // 1 > 2 > 3 > 4
    {{0, 0, 0b0011, 0b0100}, 0b1000},       // (1 + 2) > 3 > 4
    {{0, 0, 0b0010, 0b0101}, 0b1000},       // (1 + (2 > 3)) > 4
    {{0, 0b0001, 0, 0b0110}, 0b1000},       // ((1 > 2) + 3) > 4
    {{0, 0b0001, 0, 0b0100}, 0b1010},       // (1 > 2) + (3 > 4)
    {{0, 0b0001, 0b0001, 0b0001}, 0b1110},  // 1 > (2, 3, 4)
    {{0, 0b0001, 0, 0}, 0b1110},            // (1 > 2) + 3 + 4
    {{0, 0, 0, 0}, 0b1111},                 // 1 + 2 + 3 + 4
};

int32_t sumCarriers(const CarrierSum& rule, uint8_t carriers, const int32_t outputs[4]) {
  static const int kOrder[4] = {3, 0, 1, 2};
  int32_t sum = 0;
  for (int k : kOrder) {
    if (!(carriers & (1 << k))) continue;
    sum += outputs[k] >> rule.shift;
    sum = sum < rule.low ? rule.low : sum > rule.high ? rule.high : sum;
  }
  return sum;
}

}  // namespace fm_model
