// The player's private copy of the module's settings.
#include "player/module_settings.h"

#include <cstdio>
#include <vector>

#include "platform/win32.h"
#include "player/system.h"

namespace player {

namespace {

// Builds the settings copy in a fixed order: prepare() creates the temporary file, copies the
// user's bytes into it, overwrites three keys and sets the environment variable only once every
// write has succeeded. path_ is the only state kept; it is set before the copying starts, so the
// destructor removes the file after a failed prepare() too.
const char kSection[] = "OMBRIX";
const char kSettingsVariable[] = "OMBRIX_SETTINGS";

bool copyFile(const std::string& from, const std::string& to) {
  FILE* source = std::fopen(from.c_str(), "rb");
  if (source == nullptr) return true;  // no settings of the user's: the copy starts empty
  FILE* target = std::fopen(to.c_str(), "wb");
  bool copied = target != nullptr;
  std::vector<char> chunk(65536);
  size_t got;
  while (copied && (got = std::fread(chunk.data(), 1, chunk.size(), source)) > 0) {
    copied = std::fwrite(chunk.data(), 1, got, target) == got;
  }
  // fread returns 0 both at the end of the file and on an error, so ferror tells a whole copy from
  // a cut one.
  copied = copied && std::ferror(source) == 0;
  std::fclose(source);
  if (target != nullptr && std::fclose(target) != 0) copied = false;
  return copied;
}

bool writeNumber(const char* key, int32_t value, const std::string& path) {
  const std::string text = std::to_string(value);
  return WritePrivateProfileStringA(kSection, key, text.c_str(), path.c_str()) != 0;
}

}  // namespace

ModuleSettings::~ModuleSettings() {
  if (!path_.empty()) removeFile(path_);
}

bool ModuleSettings::prepare(const std::string& userSettings, const song::SongEnding& ending,
                             bool laterVersions, std::string& error) {
  path_ = createTemporaryFile("settings", error);
  if (path_.empty()) return false;
  // The copy comes before the keys, since opening the target with "wb" would wipe any written
  // earlier.
  if (!copyFile(userSettings, path_) || !writeNumber("LoopCount", ending.loopCount, path_) ||
      !writeNumber("FadeSeconds", ending.fadeSeconds, path_) ||
      !writeNumber("ReadLaterVersions", laterVersions ? 1 : 0, path_)) {
    error = "cannot write the module's settings to " + path_;
    return false;
  }
  setEnvironmentVariable(kSettingsVariable, path_);
  return true;
}

}  // namespace player
