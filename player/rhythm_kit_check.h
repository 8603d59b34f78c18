// Whether the module will find its rhythm kit, asked as the module itself reads it: the folder
// from plugin.ini's RhythmWaveFilePath (else the module's own folder), and all six samples
// loaded there by the module's own reader. Without them the rhythm section plays nothing.
#pragma once
#include <string>

namespace player {

struct RhythmKitCheck {
  std::string folder;  // the prefix the sample file names are appended to
  bool complete = false;
};

// Set in the environment of processes the player starts once it has reported the kit itself.
constexpr const char kRhythmKitReported[] = "OMBRIX_RHYTHM_KIT_REPORTED";

RhythmKitCheck checkRhythmKit(const std::string& moduleFolder, const std::string& settingsPath);

// What follows "rhythm samples ": "in FOLDER", or "not found in FOLDER: drums will be silent".
std::string rhythmKitText(const RhythmKitCheck& check);

}  // namespace player
