// Code-page conversion stand-ins: UTF-8 to UTF-16 decoded here, UTF-16 to the Shift-JIS ANSI
// code page through the C library's iconv, one character at a time so that a character
// Shift-JIS cannot show becomes the default character instead of ending the conversion.
#include <iconv.h>

#include <cstring>

#include "platform/win32.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 character at text[at] (of `length` bytes); moves `at` past it. A byte that
// starts no well-formed sequence (overlong, surrogate, beyond U+10FFFF, cut off) gives U+FFFD and
// moves on by one byte.
char32_t decodeUtf8(const unsigned char* text, int length, int& at) {
  const unsigned char lead = text[at];
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  const int extra = (lead >= 0xC2 && lead <= 0xDF) ? 1
                    : (lead >= 0xE0 && lead <= 0xEF) ? 2
                    : (lead >= 0xF0 && lead <= 0xF4) ? 3
                                                     : -1;
  if (extra < 0 || length - at <= extra) {
    ++at;
    return kReplacement;
  }
  char32_t code = lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    const unsigned char next = text[at + i];
    if ((next & 0xC0) != 0x80) {
      ++at;
      return kReplacement;
    }
    code = code << 6 | (next & 0x3F);
  }
  const char32_t smallest[4] = {0, 0x80, 0x800, 0x10000};
  if (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    ++at;
    return kReplacement;
  }
  at += extra + 1;
  return code;
}

// Writes `units` code units into wide (when it has room) and counts them.
bool putUnits(WCHAR* wide, int wideLength, int& used, const WCHAR* units, int count) {
  if (wideLength != 0 && used + count > wideLength) return false;
  for (int i = 0; i < count; ++i) {
    if (wideLength != 0) wide[used] = units[i];
    ++used;
  }
  return true;
}

int sjisBytes(iconv_t converter, const WCHAR* units, int count, char* out) {
  char input[4];
  std::memcpy(input, units, sizeof(WCHAR) * size_t(count));
  char* in = input;
  size_t inLeft = sizeof(WCHAR) * size_t(count);
  char* to = out;
  size_t outLeft = 4;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &in, &inLeft, &to, &outLeft) == size_t(-1) || inLeft != 0) return 0;
  return int(4 - outLeft);
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD, const char* text, int length, WCHAR* wide,
                        int wideLength) {
  if (codePage != CP_UTF8 || text == nullptr || wideLength < 0) return 0;
  if (length < 0) length = int(std::strlen(text)) + 1;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  int used = 0;
  for (int at = 0; at < length;) {
    const char32_t code = decodeUtf8(bytes, length, at);
    WCHAR units[2];
    int count = 1;
    if (code >= 0x10000) {
      units[0] = WCHAR(0xD800 + ((code - 0x10000) >> 10));
      units[1] = WCHAR(0xDC00 + ((code - 0x10000) & 0x3FF));
      count = 2;
    } else {
      units[0] = WCHAR(code);
    }
    if (!putUnits(wide, wideLength, used, units, count)) return 0;
  }
  return used;
}

int WideCharToMultiByte(UINT codePage, DWORD, const WCHAR* wide, int wideLength, char* text,
                        int length, const char* defaultChar, BOOL* usedDefault) {
  if (usedDefault != nullptr) *usedDefault = 0;
  if (codePage != CP_ACP || wide == nullptr || length < 0) return 0;
  if (wideLength < 0) {
    wideLength = 0;
    while (wide[wideLength] != 0) ++wideLength;
    ++wideLength;
  }
  iconv_t converter = iconv_open("CP932", "UTF-16LE");
  if (converter == reinterpret_cast<iconv_t>(-1)) return 0;
  const char fallback = defaultChar != nullptr ? defaultChar[0] : '?';
  int used = 0;
  bool fits = true;
  for (int at = 0; at < wideLength && fits;) {
    const bool pair = wide[at] >= 0xD800 && wide[at] <= 0xDBFF && at + 1 < wideLength &&
                      wide[at + 1] >= 0xDC00 && wide[at + 1] <= 0xDFFF;
    const int count = pair ? 2 : 1;
    char bytes[4] = {'\0'};
    int produced = wide[at] == 0 ? 1 : sjisBytes(converter, wide + at, count, bytes);
    if (produced == 0) {
      bytes[0] = fallback;
      produced = 1;
      if (usedDefault != nullptr) *usedDefault = 1;
    }
    at += count;
    if (length != 0 && used + produced > length) {
      fits = false;
      break;
    }
    if (length != 0) std::memcpy(text + used, bytes, size_t(produced));
    used += produced;
  }
  iconv_close(converter);
  return fits ? used : 0;
}
