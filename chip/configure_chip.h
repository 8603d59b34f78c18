// The chip's one-time set-up from plugin.ini in the module's folder: rhythm sample folder and the
// four section volumes, every setting written back so that the file lists what is in effect.
#pragma once
#include <cstdint>

#include "platform/win32.h"
#include "song/song_settings.h"

namespace chip {

constexpr int kPathCapacity = 260;  // 259 characters and the terminator

// What the set-up hands the values it reads to, in the order it calls them: the SoundChip's
// set-up calls (sound_chip.h) for the module, a chip that records them for a test.
struct ChipSetup {
  bool (*init)(ChipSetup* setup, uint32_t clock, uint32_t outputRate, bool interpolate,
               const char* rhythmFolder);
  void (*setFmVolume)(ChipSetup* setup, int32_t amount);
  void (*setSsgVolume)(ChipSetup* setup, int32_t amount);
  void (*setRhythmTotalVolume)(ChipSetup* setup, int32_t amount);
  void (*setRhythmVolume)(ChipSetup* setup, int32_t instrument, int32_t amount);
  void (*setAdpcmVolume)(ChipSetup* setup, int32_t amount);
  void* self;
};

// The SoundChip's set-up calls as a ChipSetup.
ChipSetup* soundChipSetup();

// Reads plugin.ini beside the module file of `instance`, initialises the SoundChip and sets its
// volumes, and gives the song settings it holds (how songs end, which S98 versions are read) in
// `songSettings`. Called once, from the host's Init.
void configureChip(HINSTANCE instance, song::SongSettings* songSettings);

// The folder of the module file of `instance`, as a canonical full path ending in its separator,
// into `folder` (kPathCapacity characters). False, with `folder` empty, when the path cannot be
// had in full.
bool findModuleFolder(HINSTANCE instance, char* folder);

// Everything configureChip does once the module folder is known, handing the chip's values to
// `chip`. An empty folder (one that could not be found) leaves plugin.ini alone and uses the
// defaults.
void configureChipFromFolder(ChipSetup* chip, const char* moduleFolder, song::SongSettings* songSettings);

// Writes `value` as decimal text: "0", or the digits without leading zeros after a minus sign
// when negative. The platform's result is not looked at.
void writeIniNumber(const char* section, const char* key, int32_t value, const char* iniPath);

}  // namespace chip
