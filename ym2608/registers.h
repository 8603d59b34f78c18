// The register map of the chip and the fields of its register bytes, section by section: which
// addresses each section answers, and named accessors for every field the blocks read, so that
// no block decodes a register with a bare mask of its own.
#pragma once
#include <cstdint>

namespace ym2608 {

// ---- Register map. First bank 0x000-0x0FF, second bank 0x100-0x1FF.

constexpr uint32_t kLastRegister = 0x1FF;
constexpr uint32_t kSecondBank = 0x100;
// The register within its bank, and whether an address lies in the second bank.
inline uint32_t bankRegister(uint32_t address) { return address & 0xFF; }
inline bool inSecondBank(uint32_t address) { return address >= kSecondBank; }

// SSG: 0x00-0x0F of the first bank.
constexpr uint32_t kSsgRegisters = 0x10;
inline bool isSsgRegister(uint32_t address) { return address < kSsgRegisters; }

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

// FM: the mode registers from 0x21 up and the channel registers 0x30-0xB6 of the first bank, and
// the channel registers 0x130-0x1B6 of the second (channels 4-6).
constexpr uint32_t kFmFirstModeRegister = 0x21;
constexpr uint32_t kLfoRegister = 0x22;
constexpr uint32_t kChannel3ModeRegister = 0x27;
constexpr uint32_t kKeyOnRegister = 0x28;
constexpr uint32_t kSixChannelRegister = 0x29;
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

// ADPCM-B: 0x100-0x110 of the second bank, numbered here from 0x00 as the block keeps them.
constexpr int kAdpcmbRegisters = 0x11;
inline bool isAdpcmbRegister(uint32_t address) {
  return inSecondBank(address) && address - kSecondBank < uint32_t(kAdpcmbRegisters);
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

// ---- FM fields.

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

// ---- SSG fields.

// 0x00-0x05: a channel's 12-bit tone period, from its fine byte and the low nibble of its coarse.
inline uint32_t ssgTonePeriodField(uint8_t fine, uint8_t coarse) {
  return fine | static_cast<uint32_t>(coarse & 0x0F) << 8;
}
constexpr uint32_t kSsgNoisePeriodRegister = 0x06;
inline uint32_t ssgNoisePeriodField(uint8_t v) { return v & 0x1F; }
// 0x07: the mixer; a set bit turns a channel's tone (bits 0-2) or noise (bits 3-5) off.
constexpr uint32_t kSsgMixerRegister = 0x07;
inline bool ssgToneOffField(uint8_t mixer, int channel) { return (mixer >> channel & 1) != 0; }
inline bool ssgNoiseOffField(uint8_t mixer, int channel) {
  return (mixer >> (channel + 3) & 1) != 0;
}
// 0x08-0x0A: a channel's level; bit 4 hands it to the envelope, else bits 3-0 hold it.
constexpr uint32_t kSsgLevelRegisters = 0x08;
inline bool ssgEnvelopeLevelField(uint8_t v) { return (v & 0x10) != 0; }
inline uint32_t ssgFixedLevelField(uint8_t v) { return v & 0x0F; }
// 0x0B-0x0C: the envelope period, fine and coarse byte; 0x0D: the envelope shape.
constexpr uint32_t kSsgEnvelopePeriodLow = 0x0B;
constexpr uint32_t kSsgEnvelopeShapeRegister = 0x0D;
inline bool ssgShapeContinues(uint8_t shape) { return (shape & 8) != 0; }
inline bool ssgShapeAttacks(uint8_t shape) { return (shape & 4) != 0; }
inline bool ssgShapeAlternates(uint8_t shape) { return (shape & 2) != 0; }
inline bool ssgShapeHolds(uint8_t shape) { return (shape & 1) != 0; }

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
