// The variant a song's system tag chooses: the machines of the table in the spellings tags use,
// short names only as the whole tag, and the Sega default for anything else.
#include <gtest/gtest.h>

#include <string>

#include "sn76489/machine_variant.h"

using sn76489::Variant;
using sn76489::variantForSystem;

namespace {

TEST(Sn76489MachineVariant, TagsNameTheirMachine) {
  struct Tag {
    const char* text;
    Variant variant;
    const char* machine;  // null: the default
  };
  const Tag kTags[] = {
      {"Sega Master System", Variant::kSegaIntegrated, "Master System"},
      {"SEGA MARK III", Variant::kSegaIntegrated, "Mark III"},
      {"game gear", Variant::kSegaIntegrated, "Game Gear"},
      {"Mega-Drive / Genesis", Variant::kSegaIntegrated, "Mega Drive"},
      {"SMS", Variant::kSegaIntegrated, "Master System"},
      {" gg ", Variant::kSegaIntegrated, "Game Gear"},
      {"SG-1000", Variant::kTiDiscrete, "SG-1000"},
      {"Sega SG1000 II", Variant::kTiDiscrete, "SG-1000"},
      {"sc-3000H", Variant::kTiDiscrete, "SC-3000"},
      {"Coleco ColecoVision", Variant::kTiDiscrete, "ColecoVision"},
      {"BBC Micro Model B", Variant::kTiDiscrete, "BBC Micro"},
      {"TANDY 1000", Variant::kTiDiscrete, "Tandy 1000"},
      {"", Variant::kSegaIntegrated, nullptr},
      {"PC-9801", Variant::kSegaIntegrated, nullptr},
      {"eggs and smsl", Variant::kSegaIntegrated, nullptr},  // "gg" and "sms" only as the whole tag
      {"\x83\x5A\x83\x4B SG-1000", Variant::kTiDiscrete, "SG-1000"},  // Shift-JIS text around the name
  };
  for (const Tag& tag : kTags) {
    SCOPED_TRACE(tag.text);
    const sn76489::MachineVariant choice = variantForSystem(tag.text);
    EXPECT_EQ(choice.variant, tag.variant);
    EXPECT_EQ(choice.machine ? std::string(choice.machine) : "default", tag.machine ? tag.machine : "default");
  }
}

TEST(Sn76489MachineVariant, ALongTagIsReadOnlyAsFarAsItsFirstLetters) {
  const std::string longTag = std::string(4096, '-') + "SG-1000" + std::string(100000, 'x');
  EXPECT_EQ(variantForSystem(longTag).variant, Variant::kTiDiscrete);
  EXPECT_EQ(variantForSystem(std::string(200, 'a') + "SG-1000").machine, nullptr);
}

}  // namespace
