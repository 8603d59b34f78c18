// The chip stepped one counter step at a time, written straight from its description, as the
// model that the core's run-by-run generation must match sample for sample: every step the
// output is the sum of each channel's bit times its level; then every counter counts down, and
// one that runs out reloads and toggles its flip-flop; the noise shift register moves when the
// flip-flop that clocks it (its own divider, or tone 3's) goes high.
#pragma once
#include <cmath>
#include <cstdint>

struct PlainDcsg {
  explicit PlainDcsg(bool sega) : sega(sega) { seedShiftRegister(); }

  bool sega;  // else the discrete part
  uint16_t period[3] = {0, 0, 0};
  uint8_t attenuation[4] = {15, 15, 15, 15};
  uint8_t noiseControl = 0;
  int latched = 0;  // channel * 2 + 1 for an attenuation
  uint16_t count[4] = {1, 1, 1, 1};
  bool high[4] = {false, false, false, false};
  uint16_t shiftRegister = 0;

  void seedShiftRegister() { shiftRegister = sega ? 0x8000 : 0x4000; }

  static int32_t level(int step) {
    return step == 15 ? 0 : static_cast<int32_t>(std::lround(8191 * std::pow(10.0, -step / 10.0)));
  }

  void write(uint8_t byte) {
    if (byte & 0x80) latched = (byte >> 4) & 7;
    const int channel = latched >> 1;
    if (latched & 1) {
      attenuation[channel] = byte & 0x0F;
    } else if (channel == 3) {
      noiseControl = byte & 0x07;
      seedShiftRegister();
    } else if (byte & 0x80) {
      period[channel] = static_cast<uint16_t>((period[channel] & 0x3F0) | (byte & 0x0F));
    } else {
      period[channel] = static_cast<uint16_t>((byte & 0x3F) << 4 | (period[channel] & 0x0F));
    }
  }

  // Counts one step; true when the flip-flop went from low to high.
  bool count_down(int channel, uint16_t reload, bool holds) {
    if (--count[channel] != 0) return false;
    count[channel] = reload;
    const bool wasHigh = high[channel];
    high[channel] = holds || !high[channel];
    return !wasHigh && high[channel];
  }

  int32_t step() {
    int32_t out = 0;
    for (int channel = 0; channel < 3; ++channel) out += high[channel] ? level(attenuation[channel]) : 0;
    out += (shiftRegister & 1) ? level(attenuation[3]) : 0;
    bool toneThreeRose = false;
    for (int channel = 0; channel < 3; ++channel) {
      const uint16_t p = period[channel];
      const uint16_t reload = p == 0 ? (sega ? 1 : 1024) : p;
      const bool rose = count_down(channel, reload, sega && p <= 1);
      if (channel == 2) toneThreeRose = rose;
    }
    const int rate = noiseControl & 3;
    const bool shift = rate == 3 ? toneThreeRose : count_down(3, static_cast<uint16_t>(16 << rate), false);
    if (shift) {
      const bool white = noiseControl & 4;
      const int width = sega ? 16 : 15, tap = sega ? 3 : 1;
      const uint16_t top = (shiftRegister ^ (white ? shiftRegister >> tap : 0)) & 1;
      shiftRegister = static_cast<uint16_t>(shiftRegister >> 1 | top << (width - 1));
    }
    return out;
  }
};
