// The OPM's register conventions: one bank of 256 registers, the global registers 0x01-0x1B,
// the channel registers 0x20-0x3F (channel in bits 2-0) and the operator registers 0x40-0xFF
// (slot in bits 4-0: channel + 8 x group, the groups M1, M2, C1, C2), with named accessors for
// every field the engine reads.
#pragma once
#include <cstdint>

namespace fm {

constexpr uint32_t kOpmRegisters = 0x100;
constexpr uint32_t kOpmTestRegister = 0x01;
constexpr uint32_t kOpmKeyOnRegister = 0x08;
constexpr uint32_t kOpmNoiseRegister = 0x0F;
constexpr uint32_t kOpmTimerAHighRegister = 0x10;
constexpr uint32_t kOpmTimerALowRegister = 0x11;
constexpr uint32_t kOpmTimerControlRegister = 0x14;
constexpr uint32_t kOpmLfoFrequencyRegister = 0x18;
constexpr uint32_t kOpmLfoDepthRegister = 0x19;
constexpr uint32_t kOpmWaveformRegister = 0x1B;
constexpr uint32_t kOpmFirstChannelRegister = 0x20;
constexpr uint32_t kOpmFirstOperatorRegister = 0x40;

// The register an operator or channel register address belongs to, with its slot or channel
// bits dropped: 0x40, 0x60, ... 0xE0 for operators; 0x20, 0x28, 0x30, 0x38 for channels.
inline uint32_t opmOperatorRegisterKind(uint32_t reg) { return reg & 0xE0; }
inline uint32_t opmChannelRegisterKind(uint32_t reg) { return reg & 0xF8; }
inline int opmRegisterChannel(uint32_t reg) { return static_cast<int>(reg & 7); }
// Operator (0 = op1 ... 3 = op4) of an operator register: the groups M1, M2, C1, C2 are op1, op3,
// op2, op4.
inline int opmRegisterOperator(uint32_t reg) {
  static const int kGroupToOperator[4] = {0, 2, 1, 3};
  return kGroupToOperator[(reg >> 3) & 3];
}

// 0x01 bit 1: the LFO held at phase 0.
inline bool lfoHeldField(uint8_t v) { return (v & 2) != 0; }
// 0x08: bits 2-0 the channel, bits 3-6 the keys of M1, C1, M2, C2 (op1, op2, op3, op4).
inline int opmKeyChannelField(uint8_t v) { return v & 7; }
inline uint8_t opmKeyOperatorsField(uint8_t v) { return (v >> 3) & 15; }
// 0x0F: noise enable and frequency.
inline bool noiseEnableField(uint8_t v) { return (v & 0x80) != 0; }
inline uint8_t noiseFrequencyField(uint8_t v) { return v & 31; }
// 0x14: bit 7 CSM, bit 0 runs timer A.
inline bool opmCsmField(uint8_t v) { return (v & 0x80) != 0; }
inline bool opmTimerALoadField(uint8_t v) { return (v & 1) != 0; }
// 0x19: one address, two depths; bit 7 picks PMD.
inline bool pmDepthSelectField(uint8_t v) { return (v & 0x80) != 0; }
inline uint8_t lfoDepthField(uint8_t v) { return v & 0x7F; }
inline uint8_t lfoWaveformField(uint8_t v) { return v & 3; }

// 0x20-0x27: bit 7 the right output, bit 6 the left, feedback and connection.
inline bool opmRightEnableField(uint8_t v) { return (v & 0x80) != 0; }
inline bool opmLeftEnableField(uint8_t v) { return (v & 0x40) != 0; }
inline uint8_t opmFeedbackField(uint8_t v) { return (v >> 3) & 7; }
inline uint8_t opmConnectionField(uint8_t v) { return v & 7; }
// 0x28-0x2F: key code (octave and note code); 0x30-0x37: key fraction.
inline uint8_t opmKeyCodeField(uint8_t v) { return v & 0x7F; }
inline uint8_t opmKeyFractionField(uint8_t v) { return v >> 2; }
// 0x38-0x3F: PMS and AMS.
inline uint8_t opmPmSensitivityField(uint8_t v) { return (v >> 4) & 7; }
inline uint8_t opmAmSensitivityField(uint8_t v) { return v & 3; }

// Operator registers: 0x40 DT1, MUL; 0x60 TL; 0x80 KS, AR; 0xA0 AMS-EN, D1R; 0xC0 DT2, D2R;
// 0xE0 D1L, RR (operator_registers.h). The fields the OPN shares (DT, MUL, TL, KS, AR, AM enable,
// D1R as DR, D1L as SL, RR) are fm_registers.h's.
inline uint8_t coarseDetuneField(uint8_t v) { return v >> 6; }
inline uint8_t secondDecayRateField(uint8_t v) { return v & 31; }

}  // namespace fm
