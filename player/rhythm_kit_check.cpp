// The player's look at the module's rhythm kit.
#include "player/rhythm_kit_check.h"

#include <vector>

#include "chip/rhythm_files.h"
#include "platform/win32.h"

namespace player {

namespace {

// This one figure both sizes the buffer and is passed as its limit, so the call cannot write past
// the end.
constexpr DWORD kFolderCapacity = 4096;

}  // namespace

// Loads the whole kit only to learn whether it loads, then frees it at once; the result keeps just
// the folder and the verdict.
RhythmKitCheck checkRhythmKit(const std::string& moduleFolder, const std::string& settingsPath) {
  std::vector<char> folder(kFolderCapacity, '\0');
  GetPrivateProfileStringA("OMBRIX", "RhythmWaveFilePath", moduleFolder.c_str(), folder.data(),
                           kFolderCapacity, settingsPath.c_str());
  // The kit is sought under exactly the string reported, so rhythmKitText names the place that was
  // really tried.
  RhythmKitCheck check;
  check.folder = folder.data();
  ym2608::RhythmKit kit;
  check.complete = chip::rhythmKitLoad(&kit, check.folder.c_str());
  if (check.complete) ym2608::rhythmKitFree(&kit);
  return check;
}

std::string rhythmKitText(const RhythmKitCheck& check) {
  return check.complete ? "in " + check.folder
                        : "not found in " + check.folder + ": drums will be silent";
}

}  // namespace player
