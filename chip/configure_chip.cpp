// configureChip: finds the module's folder and plugin.ini in it, reads the rhythm sample folder,
// the section volumes, how songs end and which S98 versions to read (section OMBRIX), writes
// them all back, hands the volumes to the chip and gives back the song-ending and
// later-versions settings.
//
// A host may name a settings file of its own in OMBRIX_SETTINGS, which is then read and written
// in place of plugin.ini: the command-line player gives its module its song ending and
// ReadLaterVersions that way without touching the user's plugin.ini.
#include "chip/configure_chip.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "chip/sound_chip.h"
#include "dsp/output_rate.h"
#include "ym2608/pc98_clock.h"

namespace chip {

namespace {

const char kSettingsSection[] = "OMBRIX";
constexpr bool kInterpolate = true;
constexpr int32_t kRhythmInstrumentCount = 6;
constexpr int32_t kRhythmInstrumentAmount = 20;
const char kIniFileName[] = "plugin.ini";
const char kLaterVersionsKey[] = "ReadLaterVersions";
const char kSettingsVariable[] = "OMBRIX_SETTINGS";

bool isPathSeparator(char c) {
#ifdef _WIN32
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}

// Settings count attenuation, the chip's amounts count gain. The most negative setting has no
// positive counterpart in 32 bits, so it is held at the largest gain.
int32_t chipAmount(int32_t setting) { return setting == INT32_MIN ? INT32_MAX : -setting; }

// The settings file: the one that OMBRIX_SETTINGS names, when it is set, or else plugin.ini in
// the module's folder. The variable is how a host gives the module settings of its own (the
// command-line player does) while leaving the user's plugin.ini alone. False when the file is
// unknown: no module folder, or a path that does not fit its buffer, since a cut path would
// name some other file.
bool findSettingsFile(const char* moduleFolder, char* iniPath) {
  const DWORD length = GetEnvironmentVariableA(kSettingsVariable, iniPath, kPathCapacity);
  if (length >= DWORD(kPathCapacity)) return false;
  if (length > 0) return true;
  if (moduleFolder[0] == '\0' ||
      std::strlen(moduleFolder) + sizeof kIniFileName > size_t(kPathCapacity)) {
    return false;
  }
  std::snprintf(iniPath, kPathCapacity, "%s%s", moduleFolder, kIniFileName);
  return true;
}

}  // namespace

bool findModuleFolder(HINSTANCE instance, char* folder) {
  folder[0] = '\0';
  DWORD length = GetModuleFileNameA(instance, folder, kPathCapacity);
  if (length == 0 || length >= DWORD(kPathCapacity)) {
    folder[0] = '\0';
    return false;
  }
  char* filePart = nullptr;
  length = GetFullPathNameA(folder, kPathCapacity, folder, &filePart);
  if (length == 0 || length >= DWORD(kPathCapacity)) {
    folder[0] = '\0';
    return false;
  }
  if (filePart == nullptr) {
    // No file-name part found: cut after the last separator there is.
    filePart = folder;
    for (char* at = folder; *at != '\0'; ++at) {
      if (isPathSeparator(*at)) filePart = at + 1;
    }
  }
  *filePart = '\0';
  return true;
}

void writeIniNumber(const char* section, const char* key, int32_t value, const char* iniPath) {
  char text[16];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
  WritePrivateProfileStringA(section, key, text, iniPath);
}

namespace {

// A number setting as the settings file holds it, or `fallback`, written back so that the file
// lists what is in effect; `fallback` alone without a settings file (iniPath null).
int32_t numberSetting(const char* key, int32_t fallback, const char* iniPath) {
  if (iniPath == nullptr) return fallback;
  const int32_t value = int32_t(GetPrivateProfileIntA(kSettingsSection, key, fallback, iniPath));
  writeIniNumber(kSettingsSection, key, value, iniPath);
  return value;
}

// The folder of the rhythm samples: the module's own folder unless the settings name another.
void rhythmFolderSetting(const char* moduleFolder, const char* iniPath, char* rhythmFolder) {
  std::snprintf(rhythmFolder, kPathCapacity, "%s", moduleFolder);
  if (iniPath == nullptr) return;
  GetPrivateProfileStringA(kSettingsSection, "RhythmWaveFilePath", moduleFolder, rhythmFolder,
                           kPathCapacity, iniPath);
  WritePrivateProfileStringA(kSettingsSection, "RhythmWaveFilePath", rhythmFolder, iniPath);
}

// The section volumes from the settings; the rhythm instruments each at the module's own amount.
void applyVolumeSettings(ChipSetup* chip, const char* iniPath) {
  chip->setFmVolume(chip, chipAmount(numberSetting("VolumeFM", 0, iniPath)));
  chip->setSsgVolume(chip, chipAmount(numberSetting("VolumeSSG", 0, iniPath)));
  chip->setRhythmTotalVolume(chip, chipAmount(numberSetting("VolumeRHYTHM", 0, iniPath)));
  for (int32_t instrument = 0; instrument < kRhythmInstrumentCount; ++instrument) {
    chip->setRhythmVolume(chip, instrument, kRhythmInstrumentAmount);
  }
  chip->setAdpcmVolume(chip, chipAmount(numberSetting("VolumeADPCM", 0, iniPath)));
}

bool initSoundChip(ChipSetup*, uint32_t clock, uint32_t outputRate, bool interpolate, const char* rhythmFolder) {
  return chipInit(clock, outputRate, interpolate, rhythmFolder);
}
void setSoundChipFmVolume(ChipSetup*, int32_t amount) { chipSetFmVolume(amount); }
void setSoundChipSsgVolume(ChipSetup*, int32_t amount) { chipSetSsgVolume(amount); }
void setSoundChipRhythmTotalVolume(ChipSetup*, int32_t amount) { chipSetRhythmTotalVolume(amount); }
void setSoundChipRhythmVolume(ChipSetup*, int32_t instrument, int32_t amount) {
  chipSetRhythmVolume(instrument, amount);
}
void setSoundChipAdpcmVolume(ChipSetup*, int32_t amount) { chipSetAdpcmVolume(amount); }

ChipSetup soundChipCalls = {initSoundChip,
                            setSoundChipFmVolume,
                            setSoundChipSsgVolume,
                            setSoundChipRhythmTotalVolume,
                            setSoundChipRhythmVolume,
                            setSoundChipAdpcmVolume,
                            nullptr};

}  // namespace

ChipSetup* soundChipSetup() { return &soundChipCalls; }

// When the settings file is unknown (see findSettingsFile), the settings are neither read nor
// written and the defaults apply.
void configureChipFromFolder(ChipSetup* chip, const char* moduleFolder, song::SongSettings* songSettings) {
  char defaultFolder[kPathCapacity];
  std::snprintf(defaultFolder, sizeof defaultFolder, "%s", moduleFolder);
  char iniFile[kPathCapacity];
  const char* iniPath = findSettingsFile(defaultFolder, iniFile) ? iniFile : nullptr;

  char rhythmFolder[kPathCapacity];
  rhythmFolderSetting(defaultFolder, iniPath, rhythmFolder);
  chip->init(chip, ym2608::kPc98ChipClockHz, dsp::kOutputRateHz, kInterpolate, rhythmFolder);
  applyVolumeSettings(chip, iniPath);

  song::SongEnding ending = song::kDefaultSongEnding;
  ending.loopCount = numberSetting("LoopCount", song::kDefaultSongEnding.loopCount, iniPath);
  ending.fadeSeconds = numberSetting("FadeSeconds", song::kDefaultSongEnding.fadeSeconds, iniPath);
  songSettings->ending = song::boundedSongEnding(ending);
  songSettings->laterVersions = numberSetting(kLaterVersionsKey, 0, iniPath) != 0;
}

void configureChip(HINSTANCE instance, song::SongSettings* songSettings) {
  char moduleFolder[kPathCapacity];
  findModuleFolder(instance, moduleFolder);
  configureChipFromFolder(soundChipSetup(), moduleFolder, songSettings);
}

}  // namespace chip
