// info --loudness: the song rendered as render would write it, into a meter instead of a file,
// and its integrated loudness, loudness range, true peak and ReplayGain 2.0 track gain as the
// lines and JSON members info prints.
#pragma once
#include <string>

#include "player/commands.h"

namespace player {

struct LoudnessFigures {
  std::string lines;  // "loudness: -17.76 LUFS\n" ...
  std::string json;   // ", \"loudness_lufs\": -17.76, ..."
};

// False, with the file reported on stderr, when the song could not be rendered.
bool measureSongLoudness(ModuleHost& host, const PlayerOptions& options, const std::string& file,
                         const QueriedSong& song, LoudnessFigures& figures);

}  // namespace player
