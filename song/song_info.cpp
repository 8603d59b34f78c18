// getSongInfo and measureSongLength.
//
// Titles are cut, never overrun: text is only appended whole characters at a time (as the
// system's CharNextA steps them, so a double-byte character is never split) while room for the
// zero byte remains. A stored title runs to its zero byte or to the image end, whichever comes
// first; a titleOffset beyond the image gives an empty title. When the name made from the path
// is cut, the closing "]" is kept.
#include "song/song_info.h"

#include <cstring>

#include "platform/win32.h"
#include "song/command_stream.h"

namespace {
// Bytes of the character at `text`, of which `available` bytes may be read; 0 at a zero byte.
size_t characterLength(const char* text, size_t available) {
  if (available == 0 || text[0] == '\0') return 0;
  const char probe[3] = {text[0], available > 1 ? text[1] : '\0', '\0'};
  return size_t(CharNextA(probe) - probe);
}

// Appends whole characters of `source` (at most `sourceLength` bytes of it, up to its zero
// byte) to the string in `text`, keeping `reserve` bytes of `capacity` free besides its zero byte.
void appendCharacters(char* text, size_t capacity, const char* source, size_t sourceLength,
                      size_t reserve = 0) {
  size_t used = strnlen(text, capacity);
  if (used + reserve >= capacity) return;
  const size_t room = capacity - 1 - reserve;
  size_t at = 0;
  for (size_t step; (step = characterLength(source + at, sourceLength - at)) != 0; at += step) {
    if (used + step > room) break;
    std::memcpy(text + used, source + at, step);
    used += step;
  }
  text[used] = '\0';
}

void appendText(char* text, size_t capacity, const char* source, size_t reserve = 0) {
  appendCharacters(text, capacity, source, std::strlen(source), reserve);
}

// The file's own name: what follows the last slash, backslash or colon of the path.
const char* nameWithinPath(const char* path) {
  const char* name = path;
  for (const char* at = path; *at != '\0';) {
    const char* next = CharNextA(at);
    if (*at == '/' || *at == '\\' || *at == ':') name = next;
    at = next;
  }
  return name;
}

void writeTitle(const Song& song, const char* fileName, char* title, size_t capacity) {
  const uint32_t titleOffset = song.header.titleOffset;
  if (titleOffset != 0) {
    title[0] = '\0';
    if (titleOffset < song.imageLength) {
      appendCharacters(title, capacity, reinterpret_cast<const char*>(song.songImage) + titleOffset,
                       song.imageLength - titleOffset);
    }
    return;
  }
  appendText(title, capacity, " [ ");
  appendText(title, capacity, nameWithinPath(fileName), 1);
  appendText(title, capacity, "]");
}
}  // namespace

namespace {
// Ticks of all waits from `offset` to the first end byte.
int64_t ticksToEnd(const Song& song, uint32_t offset) {
  int64_t ticks = 0;
  for (;;) {
    const StreamCommand command = readStreamCommand(song.songImage, song.imageLength, offset);
    if (command.kind == StreamCommandKind::end) return ticks;
    if (command.kind == StreamCommandKind::wait) ticks += command.ticks;
    offset = command.next;
  }
}

int32_t boundedMs(int64_t ms) { return ms > INT32_MAX ? INT32_MAX : int32_t(ms); }
}  // namespace

int32_t measureSongLength(const Song* handle) {
  const Song& song = *handle->player.self;
  return boundedMs(ticksToEnd(song, song.header.dataOffset) * kMsPerTick);
}

SongLengths measureSongLengths(const Song* handle) {
  const Song& song = *handle->player.self;
  const int64_t firstPassMs = ticksToEnd(song, song.header.dataOffset) * kMsPerTick;
  const int64_t loopMs =
      song.header.loopOffset != 0 ? ticksToEnd(song, song.header.loopOffset) * kMsPerTick : 0;
  int64_t fullMs = firstPassMs;
  if (songsEnd(song.ending) && loopMs > 0) {
    fullMs += (song.ending.loopCount - 1) * loopMs + int64_t(song.ending.fadeSeconds) * 1000;
  }
  return {boundedMs(firstPassMs), loopMs > 0 ? boundedMs(loopMs) : -1, boundedMs(fullMs)};
}

int32_t getSongInfo(const char* fileName, char* title, int32_t titleCapacity, int32_t* lengthMs) {
  Song* loaded = loadSong(fileName);
  if (loaded == nullptr) return 0;
  const Song& song = *loaded->player.self;
  if (title != nullptr && titleCapacity > 0) writeTitle(song, fileName, title, size_t(titleCapacity));
  if (lengthMs != nullptr) *lengthMs = measureSongLengths(&song).fullMs;
  loaded->player.destroy(loaded);
  return 1;
}
