// Which version of the chip a song expects, from the machine its S98 `system` tag names: the
// device entry does not say, and the two versions differ in their noise.
#pragma once
#include <string_view>

#include "sn76489/variant.h"

namespace sn76489 {

// Most DCSG logs come from Sega's 8-bit machines, so a tag that names no known machine gets the
// Sega version.
constexpr Variant kDefaultVariant = Variant::kSegaIntegrated;

struct MachineVariant {
  Variant variant;
  const char* machine;  // the machine as the tag named it, for display; null for the default
};

// The variant for a system tag's text (any case; spaces and punctuation do not matter, so
// "SG-1000", "sg1000" and "Sega SG-1000 II" are one machine). The first machine of the table
// found in the tag decides; an empty or unknown tag gives kDefaultVariant with no machine.
MachineVariant variantForSystem(std::string_view systemTag);

}  // namespace sn76489
