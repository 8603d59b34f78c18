// The formats' names and extensions.
#include "player/audio_format.h"

#include "player/audio_file.h"

namespace player {

namespace {

// One format's row of names; the pointers are to string literals, so they stay valid for the whole
// run.
struct FormatNames {
  AudioFormat format;
  const char* name;
  const char* label;
  const char* extension;
};

// The name and extension must be in lower case, since sameAsciiText folds only the text it is
// given. The first row is also what namesOf falls back on.
const FormatNames kFormats[] = {
    {AudioFormat::wav, "wav", "WAV", ".wav"},
    {AudioFormat::flac, "flac", "FLAC", ".flac"},
};

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Both must end together: "Wav" matches "wav", while "wave" stops at i = 3 with a letter left over
// and does not.
bool sameAsciiText(const std::string& text, const char* lower) {
  size_t i = 0;
  for (; i < text.size() && lower[i] != '\0'; ++i)
    if (lowerAscii(text[i]) != lower[i]) return false;
  return i == text.size() && lower[i] == '\0';
}

const FormatNames& namesOf(AudioFormat format) {
  for (const FormatNames& names : kFormats)
    if (names.format == format) return names;
  return kFormats[0];
}

}  // namespace

const char* formatExtension(AudioFormat format) { return namesOf(format).extension; }
const char* formatName(AudioFormat format) { return namesOf(format).name; }
const char* formatLabel(AudioFormat format) { return namesOf(format).label; }

// Makes a writer and drops it at once; no file is opened by asking.
bool formatAvailable(AudioFormat format) { return makeAudioFile(format) != nullptr; }

bool formatNamed(const std::string& name, AudioFormat& format) {
  for (const FormatNames& names : kFormats) {
    if (sameAsciiText(name, names.name)) {
      format = names.format;
      return true;
    }
  }
  return false;
}

bool formatOfFileName(const std::string& path, AudioFormat& format) {
  const size_t dot = path.rfind('.');
  // A path that is nothing but an extension, such as ".wav", names no format.
  if (dot == std::string::npos || dot == 0) return false;
  for (const FormatNames& names : kFormats) {
    // Only the last dot counts: "take.1.FLAC" is compared as ".FLAC". A dot in a folder name, as
    // in "out.d/song", gives ".d/song", which matches nothing.
    if (sameAsciiText(path.substr(dot), names.extension)) {
      format = names.format;
      return true;
    }
  }
  return false;
}

}  // namespace player
