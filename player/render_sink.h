// Where the frames of a take go, in order: through the gain, into the loudness meter, into the
// file. A take that measures only has no file; a render that measures nothing has no meter.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "player/audio_file.h"
#include "player/loudness_meter.h"
#include "player/sample_gain.h"

namespace player {

class RenderSink {
 public:
  RenderSink(SampleGain& gain, LoudnessMeter* meter, AudioFile* file)
      : gain_(gain), meter_(meter), file_(file) {}

  // Appends whole frames of interleaved little-endian 16-bit stereo samples, as the module
  // hands them to its output.
  bool append(const char* frames, size_t bytes);
  int64_t framesWritten() const { return frames_; }
  // The file's first failed write, or empty.
  std::string writeError() const { return file_ != nullptr ? file_->writeError() : ""; }

 private:
  SampleGain& gain_;
  LoudnessMeter* meter_;
  AudioFile* file_;
  int64_t frames_ = 0;
  std::vector<int16_t> samples_;
};

}  // namespace player
