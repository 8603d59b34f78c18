// A 44.1 kHz 16-bit stereo WAV file: a RIFF header, the format, a LIST/INFO chunk with the
// song's tags (INAM, IART, IPRD, ICRD, IGNR, ICMT, ICOP) and the program (ISFT), then the
// samples. The INFO chunk comes before the samples, so that a reader of a stream sees it first.
// A file's sizes are fixed up when it is complete; a stream's are set ahead from the frames
// the render will write.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "player/audio_file.h"

namespace player {

class WavFile : public AudioFile {
 public:
  // The most bytes of the INFO chunk: every tag at its longest.
  static constexpr int64_t kMostInfoBytes =
      12 + int64_t(kMostOutputTags + 1) * (8 + kLongestOutputTagValue + 2);
  // Most frames one WAV file can describe: its sizes are 32-bit byte counts.
  static constexpr int64_t kMostFrames = (0xFFFFFFFFll - 36 - kMostInfoBytes) / 4;

  bool open(const std::string& path, const AudioFileRequest& request, bool (*giveUp)(),
            std::string& error) override;
  bool append(const int16_t* samples, size_t frames) override;
  bool finish(const Loudness* measured, std::string& error) override;

 private:
  std::vector<unsigned char> header(int64_t frames) const;

  std::vector<unsigned char> info_;   // the LIST chunk
  std::vector<unsigned char> bytes_;  // the samples of an append as little-endian bytes
};

}  // namespace player
