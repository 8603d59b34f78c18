// The recording chip of the set-up tests; mixing and register calls are not reached by them.
#include "recording_chip_setup.h"

#include "chip/sound_chip.h"

std::vector<std::string> chipSetupCalls;

namespace {
void log(const std::string& call) { chipSetupCalls.push_back(call); }
std::string number(int64_t value) { return std::to_string(value); }
}  // namespace

// The calls of chip/sound_chip.h, defined here in its place.
namespace chip {

bool chipInit(uint32_t clock, uint32_t outputRate, bool interpolate, const char* rhythmFolder) {
  log("init(" + number(clock) + ", " + number(outputRate) + ", " + number(interpolate) + ", " +
      rhythmFolder + ")");
  return true;
}
void chipSetFmVolume(int32_t amount) { log("fm(" + number(amount) + ")"); }
void chipSetSsgVolume(int32_t amount) { log("ssg(" + number(amount) + ")"); }
void chipSetRhythmTotalVolume(int32_t amount) { log("rhythmTotal(" + number(amount) + ")"); }
void chipSetRhythmVolume(int32_t instrument, int32_t amount) {
  log("rhythm(" + number(instrument) + ", " + number(amount) + ")");
}
void chipSetAdpcmVolume(int32_t amount) { log("adpcm(" + number(amount) + ")"); }

}  // namespace chip
