// What the formats share: the end of a file, and the choice of a format's writer.
#include "player/audio_file.h"

#include "player/flac_file.h"
#include "player/wav_file.h"

namespace player {

bool AudioFile::complete(std::string& error) {
  if (out_.isStream()) {
    if (!out_.failed() && frames_ != request_.frames)
      out_.fail("the render ended before the frames its header announced");
    const bool closed = out_.close();
    error = writeError();
    return closed;
  }
  // A write that failed, closing included, keeps the file from being published.
  out_.close();
  bool existed = false;
  return out_.publish(request_.replaceExisting, existed, error);
}

std::unique_ptr<AudioFile> makeAudioFile(AudioFormat format) {
  switch (format) {
    case AudioFormat::wav:
      return std::make_unique<WavFile>();
    case AudioFormat::flac:
      return makeFlacFile();
  }
  return nullptr;
}

}  // namespace player
