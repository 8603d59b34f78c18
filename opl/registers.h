// Where the register map puts things: the operator a slot offset addresses, the fields of the
// operator and channel registers, and the registers every bank shares.
#pragma once
#include <cstdint>

namespace opl {

constexpr int kBankChannels = 9;
constexpr int kBankOperators = 18;

// Operators are numbered 2 x channel + (0 modulator, 1 carrier) within a bank; the slot offsets
// 0x00-0x15 address them in three groups of eight, of which 6 and 7 address nothing. -1 for those.
inline int slotOperator(uint32_t slot) {
  const uint32_t group = slot >> 3, within = slot & 7;
  if (group > 2 || within > 5) return -1;
  return static_cast<int>(2 * (3 * group + within % 3) + (within >= 3 ? 1 : 0));
}

// Register groups by their high bits: operators 0x20-0xF5 (five tables of slot offsets) and
// channels 0xA0-0xC8.
constexpr uint32_t kOperatorFlags = 0x20;     // AM, VIB, EGT, KSR, MUL
constexpr uint32_t kOperatorLevels = 0x40;    // KSL, TL
constexpr uint32_t kOperatorAttack = 0x60;    // AR, DR
constexpr uint32_t kOperatorRelease = 0x80;   // SL, RR
constexpr uint32_t kOperatorWave = 0xE0;      // waveform
constexpr uint32_t kChannelFrequency = 0xA0;  // F-number bits 7-0
constexpr uint32_t kChannelKey = 0xB0;        // KEY, block, F-number bits 9-8
constexpr uint32_t kChannelConnection = 0xC0; // outputs D C B A, FB, CNT

// Registers outside the operator and channel tables.
constexpr uint32_t kTest = 0x01;              // OPL2: bit 5 the waveform-select enable
constexpr uint32_t kTimer1 = 0x02;
constexpr uint32_t kTimerControl = 0x04;
constexpr uint32_t kKeyboardSplit = 0x08;     // 7 CSM, 6 NTS
constexpr uint32_t kRhythm = 0xBD;            // depths, rhythm mode, drum keys
constexpr uint32_t kFourOperator = 0x04;      // OPL3 second bank
constexpr uint32_t kNewMode = 0x05;           // OPL3 second bank

constexpr uint8_t kWaveSelectEnable = 0x20;
constexpr uint8_t kCsmBit = 0x80;
constexpr uint8_t kNoteSelectBit = 0x40;
constexpr uint8_t kTremoloDeepBit = 0x80;
constexpr uint8_t kVibratoDeepBit = 0x40;
constexpr uint8_t kRhythmModeBit = 0x20;
constexpr uint8_t kKeyBit = 0x20;
constexpr uint8_t kTimer1StartBit = 0x01;
constexpr uint8_t kFlagResetBit = 0x80;

// The drum key bits of 0xBD for the six rhythm operators, channel 7's modulator (bass drum)
// first: BD, BD, HH, SD, TOM, TC.
inline constexpr uint8_t kDrumKeyBits[6] = {0x10, 0x10, 0x01, 0x08, 0x04, 0x02};
constexpr int kFirstDrumOperator = 12;

}  // namespace opl
