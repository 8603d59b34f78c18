// Core renderer used by the section tests (see the header).
#include "section_render.h"

#include <algorithm>

CoreRig::CoreRig(ym2608::RhythmKit* kit) { chip->init(3993600, 44100, false, kit); }

CoreRender renderCore(const S98Log& log, int64_t samples, CoreRig* rig) {
  CoreRender out;
  out.digital.assign(2 * samples, 0);
  out.ssg.assign(samples, 0);
  dsp::SoundDevice* device = rig->chip->device();
  size_t next = 0;
  for (int64_t done = 0; done < samples;) {
    while (next < log.writes.size() && log.writes[next].sample <= done) {
      const TimedWrite& write = log.writes[next];
      device->write(device, write.address >> 8, write.address & 0xFF, write.data);
      ++next;
    }
    // Every write due by `done` has been applied, so the next one lies later and each pass
    // advances by at least one sample. With writes at 0 and 5 and `samples` 8, the runs are 0-4
    // and 5-7; a write at 8 or later is never applied.
    int64_t until = next < log.writes.size() ? std::min(log.writes[next].sample, samples) : samples;
    rig->chip->generateNative(&out.digital[2 * done], &out.ssg[done], static_cast<int>(until - done));
    done = until;
  }
  return out;
}
