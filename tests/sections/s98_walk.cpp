// The YM2608 reference cases' writes at their native samples (see the header).
#include "s98_walk.h"

#include "support/chip_case.h"

namespace {

// The PC-98 chip's native rate: 3993600 / 72 samples a second.
constexpr uint64_t kClock = 3993600, kDivider = 72;

}  // namespace

bool readS98Log(const std::string& path, S98Log* log) {
  ChipCase chipCase;
  if (!readChipCase(path, &chipCase)) return false;
  log->writes.clear();
  for (const CaseWrite& write : chipCase.writes) {
    log->writes.push_back({int64_t(caseTickSample(chipCase, write.tick, kClock, kDivider)),
                           write.bank << 8 | write.reg, write.data});
  }
  log->endSample = int64_t(caseTickSample(chipCase, chipCase.endTick, kClock, kDivider));
  return true;
}
