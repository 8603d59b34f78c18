// getSongInfo and measureSongLength.
//
// Titles are cut, never overrun: text is only appended whole characters at a time (as the
// system's CharNextA steps them, so a double-byte character is never split) while room for the
// zero byte remains. A stored title runs to its zero byte or to the image end, whichever comes
// first; a titleOffset beyond the image gives an empty title. When the name made from the path
// is cut, the closing "]" is kept.
//
// A version 2 or 3 file with a tag block is titled from its tags: "artist - title", else the
// title, else the game (a tag with an empty value counts as absent), else the name made from the
// path.
// UTF-8 tags are converted to the ANSI code page, with '?' for what it cannot show; at most the
// first kLongestTagBytes bytes of a tag are converted, far more than any title buffer holds.
#include "song/song_info.h"

#include <cstring>

#include "platform/win32.h"
#include "song/command_stream.h"
#include "song/song_tags.h"

namespace song {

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

constexpr int kLongestTagBytes = 1024;

// The ANSI form of UTF-8 text, cut on a character boundary to kLongestTagBytes bytes first, into
// `ansi` (room for four bytes a character). Gives its length.
int utf8ToAnsi(const char* text, uint32_t length, char* ansi, int ansiCapacity) {
  int usable = length < uint32_t(kLongestTagBytes) ? int(length) : kLongestTagBytes;
  if (usable < int(length)) {
    while (usable > 0 && (static_cast<unsigned char>(text[usable]) & 0xC0) == 0x80) --usable;
  }
  WCHAR wide[kLongestTagBytes];
  const int units = usable > 0 ? MultiByteToWideChar(CP_UTF8, 0, text, usable, wide, kLongestTagBytes) : 0;
  const int bytes = units > 0 ? WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, units, ansi,
                                                    ansiCapacity, "?", nullptr)
                              : 0;
  return bytes > 0 ? bytes : 0;
}

void appendTag(char* title, size_t capacity, const S98TagBlock& tags, const S98Tag& tag) {
  if (!tags.utf8) {
    appendCharacters(title, capacity, tag.value, tag.valueLength);
    return;
  }
  char ansi[kLongestTagBytes * 4];
  const int length = utf8ToAnsi(tag.value, tag.valueLength, ansi, int(sizeof ansi));
  appendCharacters(title, capacity, ansi, size_t(length));
}

// The title from the tags; false when they name no artist with a title, no title and no game.
bool writeTaggedTitle(const S98TagBlock& tags, char* title, size_t capacity) {
  S98Tag artist, name;
  if (findS98TagValue(tags, "title", name)) {
    title[0] = '\0';
    if (findS98TagValue(tags, "artist", artist)) {
      appendTag(title, capacity, tags, artist);
      appendText(title, capacity, " - ");
    }
    appendTag(title, capacity, tags, name);
    return true;
  }
  if (findS98TagValue(tags, "game", name)) {
    title[0] = '\0';
    appendTag(title, capacity, tags, name);
    return true;
  }
  return false;
}

void appendNameFromPath(const char* fileName, char* title, size_t capacity) {
  appendText(title, capacity, " [ ");
  appendText(title, capacity, nameWithinPath(fileName), 1);
  appendText(title, capacity, "]");
}

void writeTitle(const Song& song, const char* fileName, char* title, size_t capacity) {
  S98TagBlock tags;
  if (findS98Tags(song, tags)) {
    if (!writeTaggedTitle(tags, title, capacity)) appendNameFromPath(fileName, title, capacity);
    return;
  }
  const uint32_t titleOffset = song.layout.titleOffset;
  if (titleOffset != 0) {
    title[0] = '\0';
    if (titleOffset < song.imageLength) {
      appendCharacters(title, capacity, reinterpret_cast<const char*>(song.songImage) + titleOffset,
                       song.imageLength - titleOffset);
    }
    return;
  }
  appendNameFromPath(fileName, title, capacity);
}
}  // namespace

namespace {
// Ticks of all waits from `offset` to the first end byte, with the bound on a second's
// commands. `startTicks`: the song time at `offset` as replay reaches it, which decides, as it
// does in replay, where the seconds lie.
uint64_t ticksToEnd(const Song& song, uint32_t offset, uint64_t startTicks = 0) {
  uint64_t ticks = startTicks;
  uint32_t commandsInSecond = 0;
  for (;;) {
    const StreamCommand command = readSongCommand(song.songImage, song.imageLength, offset,
                                                  song.layout, song.tickClock, ticks,
                                                  commandsInSecond);
    if (command.kind == StreamCommandKind::end) return ticks - startTicks;
    if (command.kind == StreamCommandKind::wait) ticks += uint64_t(command.ticks);
    offset = command.next;
  }
}

int32_t boundedMs(int64_t ms) { return ms > INT32_MAX ? INT32_MAX : int32_t(ms); }
}  // namespace

int32_t measureSongLength(const Song* handle) {
  const Song& song = *handle->player.self;
  return msAtTick(song.tickClock, ticksToEnd(song, song.header.dataOffset));
}

// Every length is the time at a count of ticks, as replay reaches it, so that a tick that is not
// a whole number of milliseconds gives the same figures here as in playback.
SongLengths measureSongLengths(const Song* handle) {
  const Song& song = *handle->player.self;
  const uint64_t firstPassTicks = ticksToEnd(song, song.header.dataOffset);
  const uint64_t loopTicks =
      song.header.loopOffset != 0 ? ticksToEnd(song, song.header.loopOffset, firstPassTicks) : 0;
  int64_t fullMs = ticksToUnits(song.tickClock, firstPassTicks, 1000);
  if (songsEnd(song.ending) && loopTicks > 0) {
    const uint64_t allTicks = firstPassTicks + uint64_t(song.ending.loopCount - 1) * loopTicks;
    fullMs = ticksToUnits(song.tickClock, allTicks, 1000) + int64_t(song.ending.fadeSeconds) * 1000;
  }
  return {msAtTick(song.tickClock, firstPassTicks),
          loopTicks > 0 ? msAtTick(song.tickClock, loopTicks) : -1, boundedMs(fullMs)};
}

void writeSongTitle(const Song* song, const char* fileName, char* title, int32_t titleCapacity) {
  if (titleCapacity > 0) writeTitle(*song->player.self, fileName, title, size_t(titleCapacity));
}

int32_t getSongInfo(const char* fileName, char* title, int32_t titleCapacity, int32_t* lengthMs,
                    const SongSettings& settings) {
  Song* loaded = loadSong(fileName, settings);
  if (loaded == nullptr) return 0;
  const Song& song = *loaded->player.self;
  if (title != nullptr) writeSongTitle(&song, fileName, title, titleCapacity);
  if (lengthMs != nullptr) *lengthMs = measureSongLengths(&song).fullMs;
  loaded->player.destroy(loaded);
  return 1;
}

}  // namespace song
