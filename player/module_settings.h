// The settings the player gives the module: a private copy of the user's plugin.ini with the
// player's own song ending and choice of S98 versions in it, which the module reads and writes
// in place of plugin.ini (named to it by OMBRIX_SETTINGS), so that the user's file is never
// written.
#pragma once
#include <string>

#include "song/song_ending.h"

namespace player {

class ModuleSettings {
 public:
  ModuleSettings() = default;
  ModuleSettings(const ModuleSettings&) = delete;
  ModuleSettings& operator=(const ModuleSettings&) = delete;
  ~ModuleSettings();  // removes the copy

  // Makes the copy of userSettings (plugin.ini beside the module; none when it does not exist)
  // with LoopCount and FadeSeconds from ending, ReadLaterVersions from laterVersions and
  // ExactSeek from exactSeek, and
  // names it to the module; first clears away the copies of players no longer running. False,
  // with the reason in error, when the user's file is no regular file of at most 1 MiB or the
  // copy cannot be made.
  bool prepare(const std::string& userSettings, const song::SongEnding& ending, bool laterVersions,
               bool exactSeek, std::string& error);

 private:
  std::string path_;
};

}  // namespace player
