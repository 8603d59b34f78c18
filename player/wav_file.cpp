// Writing of a render's WAV file.
#include "player/wav_file.h"

#include <cstring>

#include "dsp/output_rate.h"
#include "player/system.h"

namespace player {

namespace {

// Builds a WAV header in memory and streams 16-bit samples after it. open writes a header from the
// requested frame count, append converts and counts the frames written, and finish writes the
// header again with the real count when the output can seek. The second header must be as long as
// the first, so info_ is built once in open and then kept.
constexpr uint16_t kChannels = 2;
constexpr uint16_t kBitsPerSample = 16;
constexpr uint32_t kBytesPerFrame = kChannels * kBitsPerSample / 8;

void putLe16(std::vector<unsigned char>& bytes, uint16_t value) {
  bytes.push_back(static_cast<unsigned char>(value));
  bytes.push_back(static_cast<unsigned char>(value >> 8));
}

void putLe32(std::vector<unsigned char>& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void putId(std::vector<unsigned char>& bytes, const char* id) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(id[i]));
}

// One entry of the INFO list: its id, its size, the text with its zero byte, and a pad byte
// that keeps the next entry at an even offset.
void putInfoEntry(std::vector<unsigned char>& list, const char* id, const std::string& text) {
  putId(list, id);
  // The size counts the zero byte but not the pad byte: "ab" is stored with size 3 and takes 4
  // bytes.
  putLe32(list, uint32_t(text.size() + 1));
  list.insert(list.end(), text.begin(), text.end());
  list.push_back(0);
  if (list.size() % 2 != 0) list.push_back(0);
}

std::vector<unsigned char> infoChunk(const OutputTags& tags) {
  std::vector<unsigned char> list;
  putId(list, "LIST");
  // A placeholder; the size is known only after the entries are in and is patched in below.
  putLe32(list, 0);
  putId(list, "INFO");
  for (const OutputTag& tag : tags)
    if (tag.infoId != nullptr) putInfoEntry(list, tag.infoId, tag.value);
  putInfoEntry(list, "ISFT", kEncoderName);
  // A chunk's size leaves out its own id and size field, 8 bytes together.
  const uint32_t size = uint32_t(list.size() - 8);
  for (int i = 0; i < 4; ++i) list[4 + i] = static_cast<unsigned char>(size >> (8 * i));
  return list;
}

}  // namespace

std::vector<unsigned char> WavFile::header(int64_t frames) const {
  const uint32_t dataBytes = static_cast<uint32_t>(frames * kBytesPerFrame);
  std::vector<unsigned char> bytes;
  bytes.reserve(44 + info_.size());
  putId(bytes, "RIFF");
  // Counts what follows this field: 4 for WAVE, 24 for the format chunk, the INFO chunk, 8 for the
  // data chunk's id and size, and the samples. With 100 frames and 40 INFO bytes that is 36 + 40 +
  // 400 = 476.
  putLe32(bytes, uint32_t(4 + 24 + info_.size() + 8) + dataBytes);
  putId(bytes, "WAVE");
  putId(bytes, "fmt ");
  putLe32(bytes, 16);
  putLe16(bytes, 1);  // PCM
  putLe16(bytes, kChannels);
  putLe32(bytes, uint32_t(dsp::kOutputRateHz));
  putLe32(bytes, uint32_t(dsp::kOutputRateHz) * kBytesPerFrame);
  putLe16(bytes, uint16_t(kBytesPerFrame));
  putLe16(bytes, kBitsPerSample);
  bytes.insert(bytes.end(), info_.begin(), info_.end());
  putId(bytes, "data");
  putLe32(bytes, dataBytes);
  return bytes;
}

bool WavFile::open(const std::string& path, const AudioFileRequest& request, bool (*giveUp)(),
                   std::string& error) {
  request_ = request;
  frames_ = 0;
  if (!out_.open(path, giveUp, error)) return false;
  info_ = infoChunk(request.tags);
  const std::vector<unsigned char> bytes = header(request.frames);
  out_.write(bytes.data(), bytes.size());
  return true;
}

bool WavFile::append(const int16_t* samples, size_t frames) {
  bytes_.resize(frames * kBytesPerFrame);
  for (size_t i = 0; i < frames * kChannels; ++i) {
    bytes_[2 * i] = static_cast<unsigned char>(samples[i]);
    // The low byte goes first whatever the machine's own byte order; -2 is written as FE FF.
    bytes_[2 * i + 1] = static_cast<unsigned char>(uint16_t(samples[i]) >> 8);
  }
  if (!out_.write(bytes_.data(), bytes_.size())) return false;
  frames_ += int64_t(frames);
  return true;
}

bool WavFile::finish(const Loudness*, std::string& error) {
  // A stream cannot be rewound, so the sizes sent by open stand, and they are right only if
  // request.frames was.
  if (!out_.isStream()) {
    const std::vector<unsigned char> bytes = header(frames_);
    if (out_.seek(0)) out_.write(bytes.data(), bytes.size());
  }
  return complete(error);
}

}  // namespace player
