// The three chips the OPL engine plays, and what each gives its host: the clocks per native
// sample (18 operator slots of 4 clocks; the OPL3 runs at four times the clock for 36 slots of 8)
// and the values per frame (the OPL and OPL2 have one DAC output, the OPL3 its outputs A and B).
#pragma once
#include <cstdint>

namespace opl {

enum class Variant : uint8_t {
  Opl,   // YM3526: sine only, no waveform registers
  Opl2,  // YM3812: four waveforms behind the waveform-select enable
  Opl3,  // YMF262: two register banks, eight waveforms, 4-operator channels, four outputs
};

constexpr uint32_t clockDivider(Variant variant) { return variant == Variant::Opl3 ? 288 : 72; }
constexpr int outputsPerFrame(Variant variant) { return variant == Variant::Opl3 ? 2 : 1; }

}  // namespace opl
