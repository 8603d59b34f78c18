// The file a render writes, in one of the player's formats (audio_format.h): 44.1 kHz 16-bit
// stereo with the song's tags. Every format writes its bytes through an OutputFile, so that the
// same rules hold for all of them: a temporary name beside the file until it is complete, a
// device, a FIFO, a link or standard output never replaced, the first failed write named.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "player/audio_format.h"
#include "player/loudness_meter.h"
#include "player/output_file.h"
#include "player/output_tags.h"

namespace player {

struct AudioFileRequest {
  int64_t frames = 0;  // the frames the render will write, announced ahead on a stream
  OutputTags tags;
  bool replaceExisting = true;  // false with -n: a file already there is left alone
  int flacLevel = 5;
  // The loudness of the frames to come, measured before them: what a stream, which cannot be
  // rewound, is given for its ReplayGain comments.
  bool loudnessAhead = false;
  Loudness loudness;
};

class AudioFile {
 public:
  AudioFile() = default;
  AudioFile(const AudioFile&) = delete;
  AudioFile& operator=(const AudioFile&) = delete;
  virtual ~AudioFile() = default;

  // Opens the file at path ("-": standard output) for request.frames frames. A FIFO without a
  // reader is waited for until giveUp() says to stop.
  virtual bool open(const std::string& path, const AudioFileRequest& request, bool (*giveUp)(),
                    std::string& error) = 0;
  // Appends interleaved stereo frames.
  virtual bool append(const int16_t* samples, size_t frames) = 0;
  // Completes the file and moves it into place; a stream must have had every frame announced.
  // `measured`: the loudness of every frame appended, when it was measured as they came.
  virtual bool finish(const Loudness* measured, std::string& error) = 0;

  // Closes, and removes a temporary file.
  void abandon() { out_.abandon(); }
  bool isStream() const { return out_.isStream(); }
  std::string writeError() const { return out_.writeError(); }

 protected:
  // The end of finish: a stream checked for its announced frames and closed, a file closed and
  // moved into place.
  bool complete(std::string& error);

  OutputFile out_;
  AudioFileRequest request_;
  int64_t frames_ = 0;
};

// A file of the format; null for a format this player is built without.
std::unique_ptr<AudioFile> makeAudioFile(AudioFormat format);

}  // namespace player
