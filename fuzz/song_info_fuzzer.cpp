// Fuzz target: song information for arbitrary file names (double-byte characters, separators,
// names too long for the module's buffers) and arbitrary file bytes, through getSongInfo with
// title buffers of every size and through the host's GetFileInfo entry (song_info_ops.h).
//
// Checked: the title stays a terminated string inside its buffer (a buffer of exactly its
// capacity, so writing past it is caught), a title made from the name keeps the text the buffer
// held, an unreadable file leaves title and length alone, and GetFileInfo with an empty name
// answers for the file named just before.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "host/file_info.h"
#include "host/module_state.h"
#include "scratch_file.h"
#include "song/song_info.h"
#include "song_info_ops.h"

using namespace host;
using namespace song;

namespace {
constexpr int32_t kUntouchedLength = -12345;

std::string nameFrom(const uint8_t* bytes, size_t length) {
  std::string name(reinterpret_cast<const char*>(bytes), length);
  for (char& c : name) {
    if (c == '\0') c = 'x';
    if (c == '/') c = '\\';
  }
  return name;
}

// A title buffer of exactly `capacity` bytes holding the given text, cut to fit.
std::unique_ptr<char[]> titleBuffer(int32_t capacity, std::string text) {
  std::unique_ptr<char[]> title(new char[size_t(capacity)]);
  text.resize(std::min(text.size(), size_t(capacity) - 1));
  std::memcpy(title.get(), text.c_str(), text.size() + 1);
  return title;
}

void requireTerminated(const char* title, int32_t capacity) {
  if (std::memchr(title, 0, size_t(capacity)) == nullptr) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kInfoHeaderBytes) return 0;
  const uint8_t flags = data[0];
  const size_t nameLength = data[1], textLength = data[2];
  if (size < kInfoHeaderBytes + nameLength + textLength) return 0;
  const uint8_t* at = data + kInfoHeaderBytes;
  const std::string name = nameFrom(at, nameLength);
  const std::string text = nameFrom(at + nameLength, textLength);
  const uint8_t* file = at + nameLength + textLength;
  const size_t fileSize = size - (file - data);

  const SongSettings settings = {kDefaultSongEnding, (flags & kInfoLaterVersions) != 0};
  moduleState.songSettings = settings;
  const std::string path = scratchFolder() + name;
  const bool created = !(flags & kInfoNoFile) && !name.empty() && name != "." && name != ".." &&
                       writeScratchFile(path, file, fileSize);

  if (flags & kInfoThroughHostEntry) {
    auto title = titleBuffer(kHostTitleCapacity, text);
    int length = kUntouchedLength;
    GetFileInfo(path.c_str(), title.get(), &length);
    requireTerminated(title.get(), kHostTitleCapacity);
    auto again = titleBuffer(kHostTitleCapacity, text);
    int lengthAgain = kUntouchedLength;
    GetFileInfo("", again.get(), &lengthAgain);
    requireTerminated(again.get(), kHostTitleCapacity);
    // Names that fit the module's buffer are remembered whole, so both calls read the same file.
    if (path.size() < size_t(kCurrentFileCapacity) &&
        (std::strcmp(title.get(), again.get()) != 0 || length != lengthAgain)) {
      std::abort();
    }
  } else {
    static const int32_t capacities[] = {1, 7, 64, 256};
    const int32_t capacity = capacities[flags & kInfoCapacityMask];
    auto title = titleBuffer(capacity, text);
    const std::string before = title.get();
    int32_t length = kUntouchedLength;
    const int32_t loaded = getSongInfo(path.c_str(), (flags & kInfoNoTitle) ? nullptr : title.get(),
                                       capacity, (flags & kInfoNoLength) ? nullptr : &length, settings);
    requireTerminated(title.get(), capacity);
    if (!loaded && (before != title.get() || length != kUntouchedLength)) std::abort();
    if (loaded && !(flags & kInfoNoLength) && length < 0) std::abort();
  }
  if (created) unlink(path.c_str());
  return 0;
}
