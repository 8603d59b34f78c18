// Section-only renderer used by the tests (see the header).
#include "section_render.h"

SectionBlocks::SectionBlocks() {
  ssgReset(&ssg);
  adpcmbAttachMemory(&adpcmb, memory.data(), static_cast<uint32_t>(memory.size()));
  adpcmbReset(&adpcmb);
  rhythmReset(&rhythm);
  rhythmSetNativeRate(&rhythm, 3993600, 72);
}

void SectionBlocks::write(uint32_t address, uint8_t data) {
  if (address < 0x10)
    ssgWrite(&ssg, static_cast<uint8_t>(address), data);
  else if (address == 0x10 || address == 0x11 || (address >= 0x18 && address <= 0x1D))
    rhythmWrite(&rhythm, static_cast<uint8_t>(address), data);
  else if (address >= 0x100 && address <= 0x110)
    adpcmbWrite(&adpcmb, static_cast<uint8_t>(address - 0x100), data);
}

SectionRender renderSections(const S98Log& log, int64_t samples, SectionBlocks* blocks) {
  SectionRender out;
  out.ssg.assign(samples, 0);
  out.stereo.assign(2 * samples, 0);
  size_t next = 0;
  int64_t done = 0;
  while (done < samples) {
    while (next < log.writes.size() && log.writes[next].sample <= done) {
      blocks->write(log.writes[next].address, log.writes[next].data);
      ++next;
    }
    int64_t until = next < log.writes.size() ? std::min(log.writes[next].sample, samples) : samples;
    int count = static_cast<int>(until - done);
    ssgGenerate(&blocks->ssg, &out.ssg[done], count);
    adpcmbMix(&blocks->adpcmb, &out.stereo[2 * done], count);
    rhythmMix(&blocks->rhythm, &out.stereo[2 * done], count);
    done = until;
  }
  return out;
}
