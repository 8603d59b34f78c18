// The frames of a take through gain, meter and file.
#include "player/render_sink.h"

namespace player {

namespace {
constexpr size_t kBytesPerFrame = 4;
}  // namespace

bool RenderSink::append(const char* frames, size_t bytes) {
  const size_t count = bytes / kBytesPerFrame;
  samples_.resize(count * 2);
  const unsigned char* at = reinterpret_cast<const unsigned char*>(frames);
  // The bytes are joined low first whatever the machine's own order, and the cast restores the
  // sign: FF FF becomes -1.
  for (size_t i = 0; i < count * 2; ++i) samples_[i] = int16_t(at[2 * i] | at[2 * i + 1] << 8);
  gain_.apply(samples_.data(), samples_.size());
  if (meter_ != nullptr) meter_->add(samples_.data(), count);
  // A failed write returns before frames_ moves, though the meter has already taken the block.
  if (file_ != nullptr && !file_->append(samples_.data(), count)) return false;
  frames_ += int64_t(count);
  return true;
}

}  // namespace player
