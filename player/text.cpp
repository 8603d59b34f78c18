// Formatting of lengths and JSON, and exact parsing of command-line numbers.
#include "player/text.h"

#include <cstdio>

#include "dsp/output_rate.h"

namespace player {

namespace {

// Turns numbers into text and text into numbers with integer arithmetic alone, and makes arbitrary
// bytes printable. The number parsers go through parseDigits, which accepts plain digits up to a
// limit. The text functions walk a string with utf8CharacterLength, which returns 0 for a byte
// that starts no valid character; each caller then decides what that byte becomes and moves on by
// one.
constexpr int64_t kFramesPerSecond = dsp::kOutputRateHz;
// Above this many seconds the digits are not worth reading: no WAV file can hold it anyway.
constexpr int64_t kMostSeconds = 1000000000;

// Reads the digits in [begin, end) and refuses an empty range, signs and blanks. The limit is
// tested after each digit, so value cannot overflow however long the text is, given the small
// limits used here. On failure value may hold a partial number.
bool parseDigits(const std::string& text, size_t begin, size_t end, int64_t& value, int64_t limit) {
  if (begin == end) return false;
  value = 0;
  for (size_t i = begin; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
    if (value > limit) return false;
  }
  return true;
}

}  // namespace

std::string formatLength(int64_t ms) {
  const char* sign = ms < 0 ? "-" : "";
  // Negating in unsigned arithmetic also works for the smallest int64_t, which has no positive
  // counterpart.
  uint64_t magnitude = ms < 0 ? uint64_t(0) - uint64_t(ms) : uint64_t(ms);
  char text[48];
  // For example, 83500 gives 83500 / 60000 = 1, 83 % 60 = 23 and 500, so "1:23.500".
  std::snprintf(text, sizeof text, "%s%llu:%02u.%03u", sign,
                static_cast<unsigned long long>(magnitude / 60000),
                static_cast<unsigned>(magnitude / 1000 % 60),
                static_cast<unsigned>(magnitude % 1000));
  return text;
}

size_t utf8CharacterLength(const std::string& text, size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  // The range of the second byte for each lead byte keeps out overlong forms, surrogates and
  // code points past U+10FFFF; every later byte is 0x80-0xBF.
  size_t length;
  unsigned char secondLow = 0x80, secondHigh = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) secondLow = 0xA0;
    if (lead == 0xED) secondHigh = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) secondLow = 0x90;
    if (lead == 0xF4) secondHigh = 0x8F;
  } else {
    return 0;
  }
  // A character cut off by the end of the text counts as invalid. The subtraction needs at to be
  // inside the text.
  if (text.size() - at < length) return 0;
  const unsigned char second = static_cast<unsigned char>(text[at + 1]);
  if (second < secondLow || second > secondHigh) return 0;
  for (size_t k = 2; k < length; ++k) {
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

bool isValidUtf8(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    const size_t length = utf8CharacterLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (size_t at = 0; at < text.size();) {
    const size_t length = utf8CharacterLength(text, at);
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      // Skips one byte only, so a valid character right after a bad byte is kept. A character cut
      // off after two bytes gives two replacements.
      at += 1;
      continue;
    }
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += text[at];
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out.append(text, at, length);
    }
    at += length;
  }
  return out + "\"";
}

std::string escapedBytes(const std::string& text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const size_t length = utf8CharacterLength(text, at);
    if (length == 0) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(text[at]));
      out += escape;
      at += 1;
      continue;
    }
    // Doubling keeps the output unambiguous: a backslash typed before xff prints as \\xff, while
    // the raw byte FF prints as \xff.
    if (text[at] == '\\') out += '\\';
    out.append(text, at, length);
    at += length;
  }
  return out;
}

bool parseSecondsAsFrames(const std::string& text, int64_t& frames) {
  size_t point = text.find('.');
  size_t wholeEnd = point == std::string::npos ? text.size() : point;
  int64_t whole = 0;
  // The whole part may be missing, as in ".5", and then counts as 0.
  if (wholeEnd > 0 && !parseDigits(text, 0, wholeEnd, whole, kMostSeconds)) return false;
  int64_t fraction = 0;
  int64_t scale = 1;
  if (point != std::string::npos) {
    size_t digits = text.size() - point - 1;
    // A point needs at least one digit after it, so "1." and "." are refused.
    if (digits > 6 || !parseDigits(text, point + 1, text.size(), fraction, 999999)) return false;
    for (size_t i = 0; i < digits; ++i) scale *= 10;
  }
  if (wholeEnd == 0 && point == std::string::npos) return false;
  // Adding half of the divisor rounds to the nearest frame without floating point. For "0.001" the
  // fraction is 1 and the scale 1000, so (88200 + 1000) / 2000 gives 44 frames for an exact 44.1.
  frames = whole * kFramesPerSecond + (fraction * kFramesPerSecond * 2 + scale) / (scale * 2);
  return true;
}

bool parseMilliseconds(const std::string& text, int32_t& ms) {
  int64_t value;
  if (!parseDigits(text, 0, text.size(), value, INT32_MAX)) return false;
  ms = static_cast<int32_t>(value);
  return true;
}

bool parseWholeNumber(const std::string& text, int32_t most, int32_t& value) {
  int64_t parsed;
  // The limit also guarantees that the cast below fits; value is written only on success.
  if (!parseDigits(text, 0, text.size(), parsed, most)) return false;
  value = static_cast<int32_t>(parsed);
  return true;
}

std::string utf8WithReplacements(const std::string& text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const size_t length = utf8CharacterLength(text, at);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++at;
    } else {
      out.append(text, at, length);
      at += length;
    }
  }
  return out;
}

}  // namespace player
