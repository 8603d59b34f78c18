// Plays a case's writes through opl::Chip on the case's own timing rule.
#include "opl/case_render.h"

#include <algorithm>

#include "opl/chip.h"
#include "support/shared_data.h"

// Turns a case of register writes into 16-bit samples. readOplReference loads the case with its
// render and lets caseVariant settle the chip; renderOplCase then replays the writes, generating
// up to each write's sample before applying it, so that a write acts from that sample on.
bool caseVariant(uint32_t deviceType, opl::Variant* variant) {
  switch (deviceType) {
    case 7: *variant = opl::Variant::Opl; return true;
    case 8: *variant = opl::Variant::Opl2; return true;
    case 9: *variant = opl::Variant::Opl3; return true;
    default: return false;
  }
}

std::vector<int16_t> renderOplCase(const ChipCase& chipCase, opl::Variant variant) {
  const uint32_t clock = chipCase.devices.at(0).clock;
  const uint32_t divider = opl::clockDivider(variant);
  const int outputs = opl::outputsPerFrame(variant);
  const uint64_t total = caseTickSample(chipCase, chipCase.endTick, clock, divider);
  opl::Chip chip(variant);
  std::vector<int32_t> raw(total * outputs);
  uint64_t made = 0;
  auto generateTo = [&](uint64_t until) {
    // A write whose sample is already made, such as the second of two on one tick, generates
    // nothing and acts at once.
    if (until > made) chip.generate(raw.data() + made * outputs, static_cast<int>(until - made));
    made = std::max(made, until);
  };
  for (const CaseWrite& write : chipCase.writes) {
    // The cap keeps a write after endTick from generating past the end of raw; it still reaches
    // the chip.
    generateTo(std::min(total, caseTickSample(chipCase, write.tick, clock, divider)));
    chip.write(write.bank, write.reg, write.data);
  }
  generateTo(total);
  std::vector<int16_t> samples(raw.size());
  std::transform(raw.begin(), raw.end(), samples.begin(),
                 [](int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); });
  return samples;
}

bool readOplReference(const std::string& folder, const std::string& name, OplReferenceCase* reference) {
  // The order matters: the device count is checked before devices[0] is read.
  return readChipCase(sharedPath(folder + "/cases/" + name + ".s98"), &reference->chipCase) &&
         reference->chipCase.devices.size() == 1 &&
         caseVariant(reference->chipCase.devices[0].type, &reference->variant) &&
         readCaseWav(sharedPath(folder + "/native/" + name + ".wav"), &reference->wav);
}
