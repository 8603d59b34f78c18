// Field accessors for the FM register bytes and the decoding of operator and channel addresses.
#pragma once
#include <cstdint>

// Operator registers 0x30-0x9E (and 0x130-0x19E).
inline uint8_t detuneField(uint8_t v) { return (v >> 4) & 7; }
inline uint8_t multipleField(uint8_t v) { return v & 15; }
inline uint8_t totalLevelField(uint8_t v) { return v & 127; }
inline uint8_t keyScaleField(uint8_t v) { return v >> 6; }
inline uint8_t attackRateField(uint8_t v) { return v & 31; }
inline bool amEnableField(uint8_t v) { return (v & 0x80) != 0; }
inline uint8_t decayRateField(uint8_t v) { return v & 31; }
inline uint8_t sustainRateField(uint8_t v) { return v & 31; }
inline uint8_t sustainLevelField(uint8_t v) { return v >> 4; }
inline uint8_t releaseRateField(uint8_t v) { return v & 15; }
inline uint8_t ssgEnvelopeField(uint8_t v) { return v & 15; }  // 8-15 on, 0-7 off

// SSG-type envelope bits.
inline bool ssgEnvelopeOn(uint8_t mode) { return (mode & 8) != 0; }
inline bool ssgEnvelopeAttack(uint8_t mode) { return (mode & 4) != 0; }
inline bool ssgEnvelopeAlternate(uint8_t mode) { return (mode & 2) != 0; }
inline bool ssgEnvelopeHold(uint8_t mode) { return (mode & 1) != 0; }

// Frequency latch bytes 0xA4-0xA6 / 0xAC-0xAE.
inline uint8_t blockField(uint8_t latch) { return (latch >> 3) & 7; }
inline uint16_t fnumberHighField(uint8_t latch) { return static_cast<uint16_t>((latch & 7) << 8); }

// 0xB0-0xB2: feedback and algorithm.
inline uint8_t feedbackField(uint8_t v) { return (v >> 3) & 7; }
inline uint8_t algorithmField(uint8_t v) { return v & 7; }

// 0xB4-0xB6: output gates and LFO sensitivities.
inline bool leftEnableField(uint8_t v) { return (v & 0x80) != 0; }
inline bool rightEnableField(uint8_t v) { return (v & 0x40) != 0; }
inline uint8_t amSensitivityField(uint8_t v) { return (v >> 4) & 3; }
inline uint8_t pmSensitivityField(uint8_t v) { return v & 7; }

// 0x22: LFO control.
inline bool lfoEnableField(uint8_t v) { return (v & 8) != 0; }
inline uint8_t lfoRateField(uint8_t v) { return v & 7; }

// 0x27 bits 7-6: channel 3 mode; any non-zero value gives per-operator frequencies.
inline bool channel3SpecialField(uint8_t v) { return (v & 0xC0) != 0; }

// 0x28: key on/off. Channel codes 0-2 and 4-6; 3 and 7 select nothing (-1).
inline int keyChannelField(uint8_t v) {
  int code = v & 7;
  if ((code & 3) == 3) return -1;
  return code < 4 ? code : code - 1;
}
// Key bits for op1, op2, op3, op4 (manual numbering) in bits 0-3.
inline uint8_t keyOperatorsField(uint8_t v) { return v >> 4; }

// 0x29 bit 7: channels 4-6 contribute to the output.
inline bool sixChannelField(uint8_t v) { return (v & 0x80) != 0; }

// Low byte of an operator or channel register address: channel 0-2 within the bank, or -1 for
// the unused offset 3.
inline int registerChannel(uint32_t reg) {
  int offset = static_cast<int>(reg & 3);
  return offset == 3 ? -1 : offset;
}
// Operator (0 = op1 ... 3 = op4) addressed by an operator register: the slot offsets +0, +4,
// +8, +C hold op1, op3, op2, op4.
inline int registerOperator(uint32_t reg) {
  static const int kSlotToOperator[4] = {0, 2, 1, 3};
  return kSlotToOperator[(reg >> 2) & 3];
}
