// The recording chip set-up of the set-up tests (see the header).
#include "recording_chip_setup.h"

#include <cstdint>

namespace {

// The set-up functions are plain function pointers, so self is their only way back to the recorder
// whose list they fill.
void log(chip::ChipSetup* setup, const std::string& call) {
  static_cast<RecordingChipSetup*>(setup->self)->calls.push_back(call);
}
// 64 bits hold both the unsigned rates and the signed amounts unchanged; a bool comes out as 1 or
// 0.
std::string number(int64_t value) { return std::to_string(value); }

bool recordInit(chip::ChipSetup* setup, uint32_t clock, uint32_t outputRate, bool interpolate,
                const char* rhythmFolder) {
  log(setup, "init(" + number(clock) + ", " + number(outputRate) + ", " + number(interpolate) + ", " +
                 rhythmFolder + ")");
  return true;
}
void recordFm(chip::ChipSetup* setup, int32_t amount) { log(setup, "fm(" + number(amount) + ")"); }
void recordSsg(chip::ChipSetup* setup, int32_t amount) { log(setup, "ssg(" + number(amount) + ")"); }
void recordRhythmTotal(chip::ChipSetup* setup, int32_t amount) {
  log(setup, "rhythmTotal(" + number(amount) + ")");
}
void recordRhythm(chip::ChipSetup* setup, int32_t instrument, int32_t amount) {
  log(setup, "rhythm(" + number(instrument) + ", " + number(amount) + ")");
}
void recordAdpcm(chip::ChipSetup* setup, int32_t amount) { log(setup, "adpcm(" + number(amount) + ")"); }

}  // namespace

// The functions must stand in the order of ChipSetup's fields, with this last as self. A copied
// recorder would still log into the original, which is why copying is deleted.
RecordingChipSetup::RecordingChipSetup()
    : setup{recordInit, recordFm, recordSsg, recordRhythmTotal, recordRhythm, recordAdpcm, this} {}
