// Core renderer used by the section tests (see the header).
#include "section_render.h"

#include <algorithm>

CoreRig::CoreRig() {
  ym2608::ym2608PowerOn(chip.get(), 3993600);
  ym2608::adpcmbAttachMemory(&chip->adpcmb, memory.data(), static_cast<uint32_t>(memory.size()));
}

CoreRender renderCore(const S98Log& log, int64_t samples, CoreRig* rig) {
  CoreRender out;
  out.digital.assign(2 * samples, 0);
  out.ssg.assign(samples, 0);
  size_t next = 0;
  for (int64_t done = 0; done < samples;) {
    // Writes due at the same sample are applied in log order.
    while (next < log.writes.size() && log.writes[next].sample <= done) {
      ym2608::ym2608Write(rig->chip.get(), log.writes[next].address, log.writes[next].data);
      ++next;
    }
    // Everything due by now is already written, so the next write lies ahead and each pass
    // advances. With writes at 0 and 554 and 1000 samples, the chunks are 554 and 446 long.
    int64_t until = next < log.writes.size() ? std::min(log.writes[next].sample, samples) : samples;
    ym2608::ym2608Generate(rig->chip.get(), &out.digital[2 * done], &out.ssg[done], static_cast<int>(until - done));
    done = until;
  }
  return out;
}
