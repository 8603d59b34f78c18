// Test fixture: a one-operator sine voice (op1 of algorithm 7 at full level, instant attack,
// no decay) on any channel, written through whatever register-write call a test uses.
#pragma once
#include <cstdint>

template <typename Write>
void writeSineVoice(Write write, int channel, uint16_t fnumber, uint8_t block, uint8_t totalLevel = 0) {
  uint32_t base = (channel >= 3 ? 0x100u : 0u) + static_cast<uint32_t>(channel % 3);
  for (uint32_t slot = 0; slot < 16; slot += 4) {
    bool carrier = slot == 0;
    write(base + 0x30 + slot, 0x01);                          // MUL 1, DT 0
    write(base + 0x40 + slot, carrier ? totalLevel : 0x7F);   // only op1 is heard
    write(base + 0x50 + slot, 0x1F);                          // AR 31
    write(base + 0x60 + slot, 0x00);
    write(base + 0x70 + slot, 0x00);
    write(base + 0x80 + slot, 0x0F);                          // SL 0, RR 15
  }
  write(base + 0xB0, 0x07);
  write(base + 0xB4, 0xC0);
  write(base + 0xA4, static_cast<uint8_t>((block << 3) | (fnumber >> 8)));
  write(base + 0xA0, static_cast<uint8_t>(fnumber & 0xFF));
}

// The 0x28 value that keys every operator of a channel on (or off).
inline uint8_t keyAllOperators(int channel, bool on) {
  return static_cast<uint8_t>((on ? 0xF0 : 0x00) | (channel < 3 ? channel : channel + 1));
}
