// What the module would make of a file, from the player's one reading of it: naming what is
// wrong when it cannot read it, and warning of what is odd about one it plays.
#include <cstdio>

#include "player/commands.h"
#include "player/song_file.h"
#include "player/text.h"
#include "song/command_stream.h"
#include "song/s98_devices.h"

namespace player {

namespace {

void warn(const std::string& file, const std::string& what) {
  std::fprintf(stderr, "ombrix: %s: warning: %s\n", file.c_str(), what.c_str());
}

// What is odd about a file that still plays: devices whose writes are skipped, a stream that
// ends without an end byte or at the bound on a second's commands, a loop offset outside it.
void warnAbout(const std::string& file, const SongFileFacts& facts) {
  for (size_t i = 0; i < facts.devices.size(); ++i) {
    const DeviceFacts& device = facts.devices[i];
    if (!device.skipped) continue;
    const std::string why =
        device.pastMostPlaying
            ? "at most " + std::to_string(song::kMostPlayingDevices) + " devices play, " +
                  std::to_string(song::kMostPlayingOpnFamily) + " of them on YM2608 chips"
            : "the module does not play it";
    warn(file, "device " + std::to_string(i + 1) + ", " + device.name + " at " +
                   std::to_string(device.clock) + " Hz, is skipped: " + why);
  }
  if (facts.cutOff) warn(file, "the stream ends without an end byte (the file may be cut off)");
  if (facts.tooDense) {
    warn(file, "the stream holds more than " + std::to_string(song::kMostCommandsPerSecond) +
                   " commands in one second of song time and ends at " +
                   formatLength(facts.denseEndMs) + " (the file may be damaged)");
  }
  if (facts.loopOutsideStream) {
    char offset[16];
    std::snprintf(offset, sizeof offset, "0x%X", facts.loopOffset);
    warn(file, std::string("the loop offset ") + offset + " is outside the stream");
  }
}

}  // namespace

void reportFileError(const std::string& file, const std::string& what, const std::string& detail) {
  std::fprintf(stderr, "ombrix: %s: %s%s%s\n", file.c_str(), what.c_str(),
               detail.empty() ? "" : " (", detail.empty() ? "" : (detail + ")").c_str());
}

bool querySong(const PlayerOptions& options, const std::string& file, QueriedSong& song) {
  SongFileFacts& facts = song.facts;
  facts = inspectSongFile(file, moduleSongSettings(options));
  if (facts.loads) {
    song.title = facts.title;
    song.lengthMs = facts.lengths.fullMs;
    if (!options.quiet) warnAbout(file, facts);
    return true;
  }
  if (facts.problem == FileProblem::none) {
    facts.problem = FileProblem::notS98;
    facts.detail = "the module cannot read it";
  }
  reportFileError(file, problemText(facts.problem), facts.detail);
  return false;
}

}  // namespace player
