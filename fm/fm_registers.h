// The register conventions of the OPN family's FM part (the YM2608, YM2203 and YM2612): the two
// banks, the mode and channel registers, and named accessors for every field the engine reads, so
// that no part of it decodes a register with a bare mask of its own. The OPM's are in
// opm_registers.h.
#pragma once
#include <cstdint>

namespace fm {

// ---- Banks. An address counts 0x000-0x0FF in the first bank, 0x100 + r for register r of the
// second.

constexpr uint32_t kSecondBank = 0x100;
// The register within its bank, and whether an address lies in the second bank.
inline uint32_t bankRegister(uint32_t address) { return address & 0xFF; }
inline bool inSecondBank(uint32_t address) { return address >= kSecondBank; }

// FM: the mode registers from 0x21 up and the channel registers 0x30-0xB6 of the first bank, and
// the channel registers 0x130-0x1B6 of the second (channels 4-6).
constexpr uint32_t kFmFirstModeRegister = 0x21;
constexpr uint32_t kLfoRegister = 0x22;
constexpr uint32_t kTimerAHighRegister = 0x24;
constexpr uint32_t kTimerALowRegister = 0x25;
constexpr uint32_t kChannel3ModeRegister = 0x27;
constexpr uint32_t kKeyOnRegister = 0x28;
constexpr uint32_t kSixChannelRegister = 0x29;
// OPN2: the DAC's data, its enable and its ninth bit.
constexpr uint32_t kDacDataRegister = 0x2A;
constexpr uint32_t kDacEnableRegister = 0x2B;
constexpr uint32_t kDacLowBitRegister = 0x2C;
constexpr uint32_t kFirstOperatorRegister = 0x30;
constexpr uint32_t kFirstChannelRegister = 0xA0;
constexpr uint32_t kChannelRegistersEnd = 0xB8;
inline bool isOperatorRegister(uint32_t reg) {
  return reg >= kFirstOperatorRegister && reg < kFirstChannelRegister;
}
inline bool isChannelRegister(uint32_t reg) {
  return reg >= kFirstChannelRegister && reg < kChannelRegistersEnd;
}
// The register an operator or channel register address belongs to, with its channel and
// operator bits dropped: 0x30, 0x40, ... 0x90 for operators; 0xA0, 0xA4, ... 0xB4 for channels.
inline uint32_t operatorRegisterKind(uint32_t reg) { return reg & 0xF0; }
inline uint32_t channelRegisterKind(uint32_t reg) { return reg & 0xFC; }

// ---- Fields.

// Operator registers 0x30-0x9E (and 0x130-0x19E).
inline uint8_t detuneField(uint8_t v) { return (v >> 4) & 7; }
// A detune value: bits 1-0 its size, bit 2 set for the downward direction.
inline uint8_t detuneSizeField(uint8_t detune) { return detune & 3; }
inline bool detuneDownField(uint8_t detune) { return (detune & 4) != 0; }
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

// SSG-type envelope bits of 0x90-0x9E; bits 2-0 are the SSG's envelope shape bits as well.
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

// 0xB4-0xB6: output gates and LFO sensitivities. The rhythm instruments' registers and ADPCM-B's
// control 2 hold their left and right gates in the same two bits.
inline bool leftEnableField(uint8_t v) { return (v & 0x80) != 0; }
inline bool rightEnableField(uint8_t v) { return (v & 0x40) != 0; }
inline uint8_t amSensitivityField(uint8_t v) { return (v >> 4) & 3; }
inline uint8_t pmSensitivityField(uint8_t v) { return v & 7; }

// 0x22: LFO control.
inline bool lfoEnableField(uint8_t v) { return (v & 8) != 0; }
inline uint8_t lfoRateField(uint8_t v) { return v & 7; }

// 0x27 bits 7-6: channel 3 mode; any non-zero value gives per-operator frequencies, and mode 2
// adds CSM. Bit 0 runs timer A.
inline bool channel3SpecialField(uint8_t v) { return (v & 0xC0) != 0; }
inline bool csmModeField(uint8_t v) { return (v & 0xC0) == 0x80; }
inline bool timerALoadField(uint8_t v) { return (v & 1) != 0; }

// 0x2B bit 7: the DAC replaces channel 6; 0x2C bit 3: the DAC's lowest bit.
inline bool dacEnableField(uint8_t v) { return (v & 0x80) != 0; }
inline bool dacLowBitField(uint8_t v) { return (v & 0x08) != 0; }

// 0x28: key on/off. Channel codes 0-2 and 4-6; 3 and 7 select nothing (-1).
inline int keyChannelField(uint8_t v) {
  int code = v & 7;
  if ((code & 3) == 3) return -1;
  return code < 4 ? code : code - 1;
}
// Key bits for op1, op2, op3, op4 (manual numbering) in bits 0-3.
inline uint8_t keyOperatorsField(uint8_t v) { return v >> 4; }

// 0x29 bit 7: channels 4-6 contribute to the output. It comes up as 0x1F after a reset.
inline bool sixChannelField(uint8_t v) { return (v & 0x80) != 0; }
constexpr uint8_t kSixChannelResetValue = 0x1F;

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

}  // namespace fm
