// Plays a case's timed writes into one SSG core, generating up to each write's tick.
#include "case_render.h"

#include "ssg/ssg.h"

namespace {

// Input clocks per counter tick of the AY-3-8910.
constexpr uint32_t kClocksPerTick = 8;

}  // namespace

// Samples a second: clock / 8 counter ticks, four samples per ticksPerFourSamples of them.
uint64_t SsgRender::tickSample(uint64_t tick) const {
  return caseTickSample(chipCase, tick, 4ull * clock, uint64_t(kClocksPerTick) * ticksPerFourSamples);
}

double SsgRender::sampleRate() const {
  return 4.0 * clock / (double(kClocksPerTick) * ticksPerFourSamples);
}

bool renderAyCase(const std::string& path, ssg::Variant variant, uint32_t ticksPerFourSamples, SsgRender* render) {
  constexpr uint32_t kAyType = 15;
  if (!readChipCase(path, &render->chipCase)) return false;
  if (render->chipCase.devices.size() != 1 || render->chipCase.devices[0].type != kAyType) return false;
  render->clock = render->chipCase.devices[0].clock;
  render->ticksPerFourSamples = ticksPerFourSamples;
  render->samples.assign(render->tickSample(render->chipCase.endTick), 0);
  ssg::Ssg core{};
  ssg::ssgSetVariant(&core, variant);
  ssg::ssgReset(&core);
  ssg::ssgSetTicksPerFourSamples(&core, ticksPerFourSamples);
  uint64_t done = 0;
  auto generateTo = [&](uint64_t sample) {
    ssg::ssgGenerate(&core, render->samples.data() + done, static_cast<int>(sample - done));
    done = sample;
  };
  for (const CaseWrite& write : render->chipCase.writes) {
    generateTo(render->tickSample(write.tick));
    ssg::ssgWrite(&core, static_cast<uint8_t>(write.reg), write.data);
  }
  generateTo(render->samples.size());
  return true;
}
