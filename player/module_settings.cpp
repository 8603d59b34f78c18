// The player's private copy of the module's settings, made from the user's file when there is
// one, and the clearing away of the copies that players killed before they could remove theirs
// left behind.
#include "player/module_settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/regular_file.h"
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

// The user's settings as the module would read them: a regular file of at most 1 MiB, opened
// without blocking; none when there is no file at all. False, with the reason naming the file,
// for anything else: a FIFO would hold the player in its open, a device would be copied without
// end.
bool readUserSettings(const std::string& path, std::string& text, std::string& error) {
  errno = 0;
  switch (platform::readSmallRegularFile(path.c_str(), platform::kMostSettingsFileBytes, text)) {
    case platform::SmallFileRead::read:
    case platform::SmallFileRead::absent:
      return true;
    case platform::SmallFileRead::notRegular:
      error = "the settings file " + path + " is not a regular file";
      return false;
    case platform::SmallFileRead::tooLarge:
      error = "the settings file " + path + " is larger than " +
              std::to_string(platform::kMostSettingsFileBytes >> 20) + " MiB";
      return false;
    case platform::SmallFileRead::failed:
      break;
  }
  error = "cannot read the settings file " + path + (errno != 0 ? ": " : "") +
          (errno != 0 ? std::strerror(errno) : "");
  return false;
}

bool writeText(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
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
                             bool laterVersions, bool exactSeek, std::string& error) {
  std::string text;
  if (!readUserSettings(userSettings, text, error)) return false;
  removeDeadPlayersFiles();
  path_ = createTemporaryFile("settings", error);
  if (path_.empty()) return false;
  if (!writeText(path_, text) || !writeNumber("LoopCount", ending.loopCount, path_) ||
      !writeNumber("FadeSeconds", ending.fadeSeconds, path_) ||
      !writeNumber("ReadLaterVersions", laterVersions ? 1 : 0, path_) ||
      !writeNumber("ExactSeek", exactSeek ? 1 : 0, path_)) {
    error = "cannot write the module's settings to " + path_;
    return false;
  }
  setEnvironmentVariable(kSettingsVariable, path_);
  return true;
}

}  // namespace player
