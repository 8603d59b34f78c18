// The machines whose DCSG version is known, and how a system tag is matched against them.
#include "sn76489/machine_variant.h"

#include <cstddef>

namespace sn76489 {

namespace {

struct Machine {
  const char* name;  // as shown
  const char* key;   // lower-case letters and digits, as the tag is compared
  bool wholeTag;     // a short name that counts only as the whole tag ("GG", not "eggs")
  Variant variant;
};

constexpr Machine kMachines[] = {
    {"Master System", "mastersystem", false, Variant::kSegaIntegrated},
    {"Mark III", "markiii", false, Variant::kSegaIntegrated},
    {"Mark III", "mark3", false, Variant::kSegaIntegrated},
    {"Game Gear", "gamegear", false, Variant::kSegaIntegrated},
    {"Mega Drive", "megadrive", false, Variant::kSegaIntegrated},
    {"Genesis", "genesis", false, Variant::kSegaIntegrated},
    {"Master System", "sms", true, Variant::kSegaIntegrated},
    {"Game Gear", "gg", true, Variant::kSegaIntegrated},
    {"Mega Drive", "md", true, Variant::kSegaIntegrated},
    {"SG-1000", "sg1000", false, Variant::kTiDiscrete},
    {"SC-3000", "sc3000", false, Variant::kTiDiscrete},
    {"ColecoVision", "colecovision", false, Variant::kTiDiscrete},
    {"BBC Micro", "bbcmicro", false, Variant::kTiDiscrete},
    {"Tandy 1000", "tandy1000", false, Variant::kTiDiscrete},
};

// Tags are short; a longer one is compared by its first kKeptCharacters letters and digits.
constexpr size_t kKeptCharacters = 128;

struct FoldedTag {
  char text[kKeptCharacters];
  size_t length;
};

// Lower-case ASCII letters and digits only; every other byte (spaces, punctuation, the bytes of
// Shift-JIS or UTF-8 text) is left out.
FoldedTag fold(std::string_view tag) {
  FoldedTag folded{};
  for (char c : tag) {
    if (folded.length == kKeptCharacters) break;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) folded.text[folded.length++] = c;
  }
  return folded;
}

bool names(const FoldedTag& tag, const Machine& machine) {
  const std::string_view text(tag.text, tag.length);
  return machine.wholeTag ? text == machine.key : text.find(machine.key) != std::string_view::npos;
}

}  // namespace

MachineVariant variantForSystem(std::string_view systemTag) {
  const FoldedTag tag = fold(systemTag);
  for (const Machine& machine : kMachines) {
    if (names(tag, machine)) return {machine.variant, machine.name};
  }
  return {kDefaultVariant, nullptr};
}

}  // namespace sn76489
