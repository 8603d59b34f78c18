// Reading of .m3u and .m3u8 playlists.
#include "player/playlist.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "player/commands.h"
#include "player/system.h"

namespace player {

namespace {

// Lists within lists: deeper than this is a list that names itself, somewhere down.
constexpr int kDeepestNesting = 8;
// A playlist is text of a few kilobytes; one larger than this is no playlist.
constexpr long kLargestPlaylistBytes = 16 << 20;

// Whether text holds `lower` (lower-case ASCII) at `at`, in any case.
bool holdsAscii(const std::string& text, size_t at, const char* lower) {
  const size_t length = std::strlen(lower);
  // The position is tested first because the subtraction is unsigned: with `at` beyond the end it
  // would wrap to a huge number and let the loop read outside the text.
  if (at > text.size() || text.size() - at < length) return false;
  for (size_t i = 0; i < length; ++i) {
    char c = text[at + i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    // Only the text's side is lowered, so `lower` must hold no capitals; one there could never
    // match.
    if (c != lower[i]) return false;
  }
  return true;
}

bool endsWithAscii(const std::string& text, const char* lower) {
  const size_t length = std::strlen(lower);
  // A text shorter than the ending must stop at the size test, since the start position handed on
  // would otherwise wrap below zero.
  return text.size() >= length && holdsAscii(text, text.size() - length, lower);
}

bool isUtf8Playlist(const std::string& path) { return endsWithAscii(path, ".m3u8"); }

// Gives -1 for a character that is no hex digit, which the URL decoding uses to tell a real escape
// from a plain percent sign.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path a file:// URL names: what follows the host (empty or "localhost"), its %XX escapes
// decoded; a drive letter after the slash ("/C:/...") is a Windows path of its own.
std::string pathOfFileUrl(const std::string& url) {
  std::string rest = url.substr(7);
  if (rest.compare(0, 9, "localhost") == 0) rest.erase(0, 9);
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    // Both digits must lie inside the text before either is looked at. "%20" gives 2 and 0, so 2 *
    // 16 + 0 = 32, a space; "%zz" or a "%4" at the very end is copied as it stands.
    const int high = rest[i] == '%' && i + 2 < rest.size() ? hexValue(rest[i + 1]) : -1;
    const int low = high >= 0 ? hexValue(rest[i + 2]) : -1;
    if (low >= 0) {
      path += char(high * 16 + low);
      i += 2;
    } else {
      path += rest[i];
    }
  }
  // "/C:/songs/a" becomes "C:/songs/a", while "/home/a" keeps its slash.
  if (path.size() >= 3 && path[0] == '/' && path[2] == ':') path.erase(0, 1);
  return path;
}

std::string trimmed(const std::string& line) {
  size_t begin = 0, end = line.size();
  while (begin < end && (line[begin] == ' ' || line[begin] == '\t')) ++begin;
  // A carriage return is dropped at the end only, which takes care of lists with CRLF line ends.
  while (end > begin && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r'))
    --end;
  return line.substr(begin, end - begin);
}

// The file an entry names, as the player opens it.
std::string entryPath(const std::string& list, const std::string& entry) {
  if (holdsAscii(entry, 0, "file://")) {
    const std::string path = pathOfFileUrl(entry);
    return isUtf8Playlist(list) ? pathFromUtf8(path) : path;
  }
  const std::string name = isUtf8Playlist(list) ? pathFromUtf8(entry) : entry;
  // folderOf keeps the trailing separator, so "sets/a.m3u" naming "b.s98" gives "sets/b.s98"; a
  // list given without a folder adds nothing.
  return isAbsolutePath(name) ? name : folderOf(list) + name;
}

// Success is judged by `error` staying empty, so the caller must pass it in empty, and `text` too,
// as chunks are appended to it.
bool readText(const std::string& path, std::string& text, std::string& error) {
  if (pathKind(path) != PathKind::file) {
    error = pathKind(path) == PathKind::missing ? "no such file" : "not a regular file";
    return false;
  }
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  char chunk[4096];
  size_t got;
  // Reading stops once the text has passed the limit, so a huge file costs at most one chunk more
  // than that in memory.
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0 &&
         text.size() <= size_t(kLargestPlaylistBytes))
    text.append(chunk, got);
  // The stream's error flag has to be read before fclose, after which the stream may not be
  // touched.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) error = "read error";
  if (text.size() > size_t(kLargestPlaylistBytes)) error = "larger than a playlist can be";
  return error.empty();
}

// Appends the list's files in order, calling itself for lists within it. Depth starts at 1, so
// eight levels are read and a ninth is refused, which also ends a list that names itself.
bool expandList(const std::string& list, int depth, std::vector<std::string>& files) {
  if (depth > kDeepestNesting) {
    reportFileError(list, "not played", "playlists are nested too deep");
    return false;
  }
  std::string text, error;
  if (!readText(list, text, error)) {
    reportFileError(list, "cannot open", error);
    return false;
  }
  // A UTF-8 byte order mark would otherwise become part of the first entry's name.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  bool read = true;
  const size_t before = files.size();
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string entry = trimmed(text.substr(at, end - at));
    // After a last line without a newline this lands beyond the text's end and finishes the loop.
    at = end + 1;
    if (entry.empty() || entry[0] == '#') continue;
    const std::string path = entryPath(list, entry);
    // The nested call stands before `&& read` so that it runs even after an earlier list has
    // failed.
    if (isPlaylist(path))
      read = expandList(path, depth + 1, files) && read;
    else
      files.push_back(path);
  }
  // When a nested list failed, the reason has already been reported, so the empty result is not
  // reported a second time.
  if (files.size() == before && read) {
    reportFileError(list, "not played", "the playlist names no file");
    return false;
  }
  return read;
}

}  // namespace

bool isPlaylist(const std::string& path) {
  return endsWithAscii(path, ".m3u") || endsWithAscii(path, ".m3u8");
}

// Adds to whatever `files` already holds; one failed list makes the result false but does not stop
// the inputs after it.
bool expandPlaylists(const std::vector<std::string>& inputs, std::vector<std::string>& files) {
  bool read = true;
  for (const std::string& input : inputs) {
    if (isPlaylist(input))
      read = expandList(input, 1, files) && read;
    else
      files.push_back(input);
  }
  return read;
}

}  // namespace player
