// Private-profile stand-ins: reading and writing one key of an INI file the way Windows does for
// the module's settings. Section and key names match without regard to ASCII case; names and
// values are taken without the blanks around them; lines starting with ';' are comments.
//
// Only a regular file of at most kMostSettingsFileBytes is read or written, and opening it
// cannot block (a FIFO named like the settings file would otherwise hold the module's Init).
// Writing changes the file where it lies, as Windows does: through a symbolic link it reaches
// the link's target, every other line stays byte for byte, and a file that is read-only (no
// write permission for anyone, or none for this process) is left alone and the write fails. A
// write that changes nothing touches nothing.
//
// The new text goes to a file of its own beside the target, with the target's mode (and owner,
// where the process may give it), which is then renamed onto the target: a reader, in this
// process or in another host starting at the same moment, sees the old text or the new, never
// a file half written, from which it would take the defaults and write them back over the
// user's values. Where no file can be made beside the target (a folder the process may not
// write) or the target's owner cannot be kept, the target is written in place instead.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file_links.h"
#include "platform/regular_file.h"
#include "platform/win32.h"

namespace {

// The file's lines, each with its own line ending ("\n", "\r\n", or none on a last line).
struct ProfileLines {
  std::vector<std::string> lines;
  std::string lineEnding = "\n";  // used for lines that are added
};

enum class ReadResult { read, absent, failed };

std::string joined(const ProfileLines& profile) {
  std::string text;
  for (const std::string& line : profile.lines) text += line;
  return text;
}

ReadResult readProfile(const char* fileName, ProfileLines& profile) {
  std::string text;
  switch (platform::readSmallRegularFile(fileName, platform::kMostSettingsFileBytes, text)) {
    case platform::SmallFileRead::read:
      break;
    case platform::SmallFileRead::absent:
      return ReadResult::absent;
    case platform::SmallFileRead::notRegular:
    case platform::SmallFileRead::tooLarge:
    case platform::SmallFileRead::failed:
      return ReadResult::failed;
  }

  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    profile.lines.push_back(text.substr(at, end - at));
    at = end;
  }
  for (const std::string& line : profile.lines) {
    if (!line.empty() && line.back() == '\n') {
      profile.lineEnding = line.size() >= 2 && line[line.size() - 2] == '\r' ? "\r\n" : "\n";
      break;
    }
  }
  return ReadResult::read;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string trimmed(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && isBlank(text[first])) ++first;
  while (last > first && isBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

bool sameName(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// "[name]" lines: true with the name between the brackets.
bool sectionHeader(const std::string& line, std::string& name) {
  std::string text = trimmed(line);
  if (text.empty() || text[0] != '[') return false;
  size_t close = text.find(']');
  name = trimmed(text.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  return true;
}

// "key=value" lines: true with the key and the value.
bool keyLine(const std::string& line, std::string& key, std::string& value) {
  std::string text = trimmed(line);
  if (text.empty() || text[0] == ';') return false;
  size_t equals = text.find('=');
  if (equals == std::string::npos) return false;
  key = trimmed(text.substr(0, equals));
  value = trimmed(text.substr(equals + 1));
  return true;
}

// Where a key stands in the file: the line of its section header, of the key itself, and of the
// section's last entry (after which a new key goes); -1 for what is not there.
struct KeyPlace {
  long section = -1;
  long key = -1;
  long lastEntry = -1;
  std::string value;
};

KeyPlace findKey(const ProfileLines& profile, const char* section, const char* key) {
  KeyPlace place;
  bool inSection = false;
  for (size_t i = 0; i < profile.lines.size(); ++i) {
    std::string name, value;
    if (sectionHeader(profile.lines[i], name)) {
      if (inSection) break;
      inSection = sameName(name, section);
      if (inSection) place.section = place.lastEntry = long(i);
    } else if (inSection && !trimmed(profile.lines[i]).empty()) {
      place.lastEntry = long(i);
      if (place.key < 0 && keyLine(profile.lines[i], name, value) && sameName(name, key)) {
        place.key = long(i);
        place.value = value;
      }
    }
  }
  return place;
}

// The value of a key, without one pair of matching quotes around it; false when absent.
bool lookUp(const char* section, const char* key, const char* fileName, std::string& value) {
  if (section == nullptr || key == nullptr || fileName == nullptr) return false;
  ProfileLines profile;
  if (readProfile(fileName, profile) != ReadResult::read) return false;
  KeyPlace place = findKey(profile, section, key);
  if (place.key < 0) return false;
  value = place.value;
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
    value = value.substr(1, value.size() - 2);
  }
  return true;
}

bool writeAll(int descriptor, const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    const ssize_t done = pwrite(descriptor, text.data() + at, text.size() - at, off_t(at));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    at += size_t(done);
  }
  return true;
}

// Writes `text` over the descriptor's file in place.
bool writeInPlace(int descriptor, const std::string& text) {
  return writeAll(descriptor, text) && ftruncate(descriptor, off_t(text.size())) == 0;
}

// A new file beside `target` for its next text: target + ".XXXXXX", created without following
// a link and given `mode`. -1 when none can be made; `path` then says nothing.
int createBeside(const std::string& target, mode_t mode, std::string& path) {
  path = target + ".XXXXXX";
  const int descriptor = mkostemp(&path[0], O_CLOEXEC);
  if (descriptor < 0) return -1;
  if (fchmod(descriptor, mode) != 0) {
    close(descriptor);
    unlink(path.c_str());
    return -1;
  }
  return descriptor;
}

// Puts `text` in place of the target's text through a new file renamed onto it, with the
// target's mode and owner (`info`); false, with nothing left behind, when the new file cannot be
// made or given them, and the caller writes in place.
bool replaceThroughNewFile(const std::string& target, const struct stat& info,
                           const std::string& text) {
  std::string path;
  const int descriptor = createBeside(target, info.st_mode & 07777, path);
  if (descriptor < 0) return false;
  const bool ownerKept = (info.st_uid == geteuid() && info.st_gid == getegid()) ||
                         fchown(descriptor, info.st_uid, info.st_gid) == 0;
  const bool written = ownerKept && writeAll(descriptor, text);
  if (close(descriptor) == 0 && written && rename(path.c_str(), target.c_str()) == 0) return true;
  unlink(path.c_str());
  return false;
}

// Writes `text` as the settings file's whole text, in place of its old text `before`, creating
// the file when absent.
bool writeWhole(const char* fileName, const std::string& before, const std::string& text) {
  const std::string target = platform::pathAfterLinks(fileName);
  const int descriptor =
      open(target.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (descriptor < 0) return false;
  struct stat info;
  bool written = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
                 (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  if (written && text != before) {
    written = replaceThroughNewFile(target, info, text) || writeInPlace(descriptor, text);
  }
  return close(descriptor) == 0 && written;
}

}  // namespace

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                               char* returned, DWORD size, const char* fileName) {
  if (returned == nullptr || size == 0) return 0;
  std::string value;
  if (!lookUp(section, key, fileName, value)) value = defaultValue != nullptr ? defaultValue : "";
  size_t length = value.size() < size - 1 ? value.size() : size - 1;
  std::memcpy(returned, value.data(), length);
  returned[length] = '\0';
  return DWORD(length);
}

// The leading decimal number of the value, with an optional sign; text that does not begin with
// one gives 0, an empty value the default. Numbers beyond the signed 32-bit range are held at its
// ends.
UINT GetPrivateProfileIntA(const char* section, const char* key, int defaultValue,
                           const char* fileName) {
  std::string value;
  if (!lookUp(section, key, fileName, value) || value.empty()) return UINT(defaultValue);
  size_t at = 0;
  const bool negative = value[0] == '-';
  if (value[0] == '-' || value[0] == '+') at = 1;
  long long magnitude = 0;
  for (; at < value.size() && std::isdigit(static_cast<unsigned char>(value[at])); ++at) {
    if (magnitude <= INT_MAX) magnitude = magnitude * 10 + (value[at] - '0');
  }
  long long number = negative ? -magnitude : magnitude;
  if (number > INT_MAX) number = INT_MAX;
  if (number < INT_MIN) number = INT_MIN;
  return UINT(int(number));
}

// Sets one key, creating the file, the section and the key where they are absent. Only setting
// is provided: a null key or value (which would delete on Windows) fails.
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName) {
  if (section == nullptr || key == nullptr || value == nullptr || fileName == nullptr) return 0;
  ProfileLines profile;
  if (readProfile(fileName, profile) == ReadResult::failed) return 0;
  const std::string before = joined(profile);
  std::vector<std::string>& lines = profile.lines;
  const std::string& ending = profile.lineEnding;
  KeyPlace place = findKey(profile, section, key);

  if (place.key >= 0) {
    std::string& line = lines[size_t(place.key)];
    size_t indent = 0;
    while (indent < line.size() && (line[indent] == ' ' || line[indent] == '\t')) ++indent;
    std::string name, old;
    keyLine(line, name, old);
    line = line.substr(0, indent) + name + "=" + value + ending;
    return writeWhole(fileName, before, joined(profile)) ? 1 : 0;
  }
  if (!lines.empty() && lines.back().back() != '\n') lines.back() += ending;
  const std::string entry = std::string(key) + "=" + value + ending;
  if (place.section >= 0) {
    lines.insert(lines.begin() + place.lastEntry + 1, entry);
  } else {
    if (!lines.empty() && !trimmed(lines.back()).empty()) lines.push_back(ending);
    lines.push_back("[" + std::string(section) + "]" + ending);
    lines.push_back(entry);
  }
  return writeWhole(fileName, before, joined(profile)) ? 1 : 0;
}
