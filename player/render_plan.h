// How a file is rendered beyond its frames: the gain (--gain, or the one --normalize finds from a
// take that measures the song first), what the file is given (its tags, whether it may replace a
// file, the FLAC level, a stream's loudness measured ahead), and whether the loudness is
// measured as the file is written, for a FLAC file's ReplayGain comments.
#pragma once
#include <cstdint>
#include <string>

#include "player/audio_file.h"
#include "player/commands.h"
#include "player/sample_gain.h"

namespace player {

struct RenderPlan {
  SampleGain gain;
  AudioFileRequest request;
  bool meterWhileWriting = false;
  std::string gainNote;  // --normalize: the gain it chose, and why
};

// Works out the plan for rendering `file` into outputPath, taking the song into a meter first
// where it must be measured; what goes wrong in such a take is reported on stderr.
TakeResult planRender(ModuleHost& host, const PlayerOptions& options, const std::string& file,
                      const QueriedSong& song, int64_t frames, const std::string& outputPath,
                      RenderPlan& plan);

// After a render, on stderr: the gain --normalize chose, and the samples the gain clipped.
void reportGain(const std::string& file, const RenderPlan& plan);

}  // namespace player
