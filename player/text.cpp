// Formatting of lengths and JSON, and exact parsing of command-line numbers.
#include "player/text.h"

#include <cstdio>

#include "ym2608/rates.h"

namespace {

constexpr int64_t kFramesPerSecond = kOutputRateHz;
// Above this many seconds the digits are not worth reading: no WAV file can hold it anyway.
constexpr int64_t kMostSeconds = 1000000000;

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
  uint64_t magnitude = ms < 0 ? uint64_t(0) - uint64_t(ms) : uint64_t(ms);
  char text[48];
  std::snprintf(text, sizeof text, "%s%llu:%02u.%03u", sign,
                static_cast<unsigned long long>(magnitude / 60000),
                static_cast<unsigned>(magnitude / 1000 % 60),
                static_cast<unsigned>(magnitude % 1000));
  return text;
}

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

bool parseSecondsAsFrames(const std::string& text, int64_t& frames) {
  size_t point = text.find('.');
  size_t wholeEnd = point == std::string::npos ? text.size() : point;
  int64_t whole = 0;
  if (wholeEnd > 0 && !parseDigits(text, 0, wholeEnd, whole, kMostSeconds)) return false;
  int64_t fraction = 0;
  int64_t scale = 1;
  if (point != std::string::npos) {
    size_t digits = text.size() - point - 1;
    if (digits > 6 || !parseDigits(text, point + 1, text.size(), fraction, 999999)) return false;
    for (size_t i = 0; i < digits; ++i) scale *= 10;
  }
  if (wholeEnd == 0 && point == std::string::npos) return false;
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
  if (!parseDigits(text, 0, text.size(), parsed, most)) return false;
  value = static_cast<int32_t>(parsed);
  return true;
}
