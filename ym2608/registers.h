// The register map of the chip: which addresses each section answers, and named accessors for
// the fields of the rhythm and ADPCM-B register bytes, so that no block decodes a register with
// a bare mask of its own. The FM and SSG fields are their cores' (fm/fm_registers.h,
// ssg/ssg_registers.h); the banks count as the FM core counts them.
#pragma once
#include <cstdint>

#include "fm/fm_registers.h"
#include "ssg/ssg_registers.h"

namespace ym2608 {

// ---- Register map. First bank 0x000-0x0FF, second bank 0x100-0x1FF.

constexpr uint32_t kLastRegister = 0x1FF;

// SSG: 0x00-0x0F of the first bank.
inline bool isSsgRegister(uint32_t address) { return address < ssg::kSsgRegisters; }

// Rhythm: key 0x10, total level 0x11, one pan and level register per instrument at 0x18-0x1D.
constexpr uint32_t kRhythmKeyRegister = 0x10;
constexpr uint32_t kRhythmTotalLevelRegister = 0x11;
constexpr uint32_t kRhythmInstrumentRegisters = 0x18;
constexpr uint32_t kRhythmLastInstrumentRegister = 0x1D;
inline bool isRhythmRegister(uint32_t address) {
  return address == kRhythmKeyRegister || address == kRhythmTotalLevelRegister ||
         (address >= kRhythmInstrumentRegisters && address <= kRhythmLastInstrumentRegister);
}

// Prescaler: writing one of these addresses selects a divider of the input clock; the data
// byte does not matter.
constexpr uint32_t kPrescalerSixthRegister = 0x2D;
constexpr uint32_t kPrescalerThirdRegister = 0x2E;
constexpr uint32_t kPrescalerHalfRegister = 0x2F;
inline bool isPrescalerRegister(uint32_t address) {
  return address >= kPrescalerSixthRegister && address <= kPrescalerHalfRegister;
}

// ADPCM-B: 0x100-0x110 of the second bank, numbered here from 0x00 as the block keeps them.
constexpr int kAdpcmbRegisters = 0x11;
inline bool isAdpcmbRegister(uint32_t address) {
  return fm::inSecondBank(address) && address - fm::kSecondBank < uint32_t(kAdpcmbRegisters);
}
constexpr uint32_t kAdpcmbControl1 = 0x00;
constexpr uint32_t kAdpcmbControl2 = 0x01;
// The 16-bit fields are a low byte followed by a high byte.
constexpr uint32_t kAdpcmbStartLow = 0x02;  // start address
constexpr uint32_t kAdpcmbStopLow = 0x04;   // stop address
constexpr uint32_t kAdpcmbData = 0x08;      // sample memory data
constexpr uint32_t kAdpcmbDeltaNLow = 0x09; // playback rate
constexpr uint32_t kAdpcmbLevel = 0x0B;     // output level
constexpr uint32_t kAdpcmbLimitLow = 0x0C;  // limit address

// ---- Rhythm fields.

// 0x10: bit 7 set dumps (stops) the instruments whose bits 5-0 are set; clear, it keys them on.
inline bool rhythmDumpField(uint8_t v) { return (v & 0x80) != 0; }
inline bool rhythmInstrumentField(uint8_t v, int instrument) { return (v >> instrument & 1) != 0; }
// 0x11: total level, 6 bits; 0x18-0x1D: the instrument's level in bits 4-0, its gates in 7-6.
inline int32_t rhythmTotalLevelField(uint8_t v) { return v & 0x3F; }
inline int32_t rhythmInstrumentLevelField(uint8_t v) { return v & 0x1F; }

// ---- ADPCM-B fields.

// Control 1 (0x100).
inline bool adpcmbStartField(uint8_t v) { return (v & 0x80) != 0; }
inline bool adpcmbRecordField(uint8_t v) { return (v & 0x40) != 0; }
inline bool adpcmbExternalMemoryField(uint8_t v) { return (v & 0x20) != 0; }
inline bool adpcmbRepeatField(uint8_t v) { return (v & 0x10) != 0; }
inline bool adpcmbResetField(uint8_t v) { return (v & 0x01) != 0; }
// Control 2 (0x101), bits 1-0: the memory type. ROM and x8 DRAM count addresses in 32-byte
// units, x1 DRAM (type 0) in 4-byte units; the shift from an address to its first byte.
inline uint32_t adpcmbAddressShiftField(uint8_t v) { return (v & 0x03) != 0 ? 5 : 2; }

}  // namespace ym2608
