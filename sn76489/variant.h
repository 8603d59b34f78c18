// The two versions of the chip that S98 logs come from, and what sets them apart: the noise
// shift register (its width, white-noise tap and seed) and what tone periods 0 and 1 do.
#pragma once
#include <cstdint>

namespace sn76489 {

enum class Variant : uint8_t {
  kSegaIntegrated,  // inside the Master System / Mark III, Game Gear and Mega Drive video chips
  kTiDiscrete,      // the discrete SN76489 / SN76489AN (SG-1000, SC-3000, ColecoVision, ...)
};

struct VariantTraits {
  // The shift register moves right and takes its new top bit (bit width - 1) from bit 0, XORed
  // with bit whiteTap in white noise; every write of the noise control sets it back to seed.
  uint8_t width;
  uint8_t whiteTap;
  uint16_t seed;
  // Tone period 0 counts as this many steps: 1 on the Sega parts, 1024 on the discrete ones.
  uint16_t periodZero;
  // The Sega parts hold a tone's output high at periods 0 and 1 (software plays samples through
  // the attenuator that way); the discrete parts toggle it every step at period 1.
  bool holdsShortPeriods;
};

constexpr VariantTraits kVariantTraits[] = {
    {16, 3, 0x8000, 1, true},      // kSegaIntegrated
    {15, 1, 0x4000, 1024, false},  // kTiDiscrete
};

// A value outside the enum reads as the Sega version rather than past the table.
constexpr const VariantTraits& variantTraits(Variant variant) {
  return kVariantTraits[variant == Variant::kTiDiscrete ? 1 : 0];
}

}  // namespace sn76489
