// Plays a case's timed writes into one core, generating up to each write's tick.
#include "case_render.h"

uint64_t DcsgRender::tickSample(uint64_t tick) const {
  return caseTickSample(chipCase, tick, clock, sn76489::kClockDivider);
}

double DcsgRender::nativeRate() const { return static_cast<double>(clock) / sn76489::kClockDivider; }

bool renderDcsgCase(const std::string& path, sn76489::Variant variant, DcsgRender* render) {
  constexpr uint32_t kDcsgType = 16;
  if (!readChipCase(path, &render->chipCase)) return false;
  if (render->chipCase.devices.size() != 1 || render->chipCase.devices[0].type != kDcsgType) return false;
  // tickSample reads both chipCase and clock, so the clock has to be stored before the buffer is
  // sized from the end tick.
  render->clock = render->chipCase.devices[0].clock;
  render->samples.assign(render->tickSample(render->chipCase.endTick), 0);
  sn76489::Sn76489 chip(variant);
  uint64_t done = 0;
  // Fills the buffer from `done` up to but not including `sample`. Writes that share a tick give a
  // length of zero after the first, so they reach the chip back to back in file order.
  auto generateTo = [&](uint64_t sample) {
    chip.generate(render->samples.data() + done, static_cast<int>(sample - done));
    done = sample;
  };
  for (const CaseWrite& write : render->chipCase.writes) {
    generateTo(render->tickSample(write.tick));
    chip.write(write.bank, write.reg, write.data);
  }
  generateTo(render->samples.size());
  return true;
}
