// Text stand-ins: character stepping in the Shift-JIS code page, string copy, debug output and
// message boxes (both to standard error, since there is no debugger or desktop to show them).
#include <cstdio>
#include <cstring>

#include "platform/win32.h"

namespace {
bool isShiftJisLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// A byte below 0x40 (the zero byte, '/', ':' among them) or 0x7F never ends a double-byte
// character: a lead byte before one stands alone, so that text which is not Shift-JIS (a UTF-8
// folder name) never has a separator taken into the character before it.
bool isShiftJisTrailByte(unsigned char byte) { return byte >= 0x40 && byte != 0x7F; }
}  // namespace

char* CharNextA(const char* text) {
  if (*text == '\0') return const_cast<char*>(text);
  if (isShiftJisLeadByte(static_cast<unsigned char>(text[0])) &&
      isShiftJisTrailByte(static_cast<unsigned char>(text[1]))) {
    return const_cast<char*>(text + 2);
  }
  return const_cast<char*>(text + 1);
}

char* lstrcpyA(char* destination, const char* source) {
  return std::strcpy(destination, source);
}

void OutputDebugStringA(const char* text) { std::fprintf(stderr, "%s\n", text); }

int MessageBoxA(HWND, const char* text, const char* caption, UINT) {
  std::fprintf(stderr, "[%s]\n%s\n", caption ? caption : "", text ? text : "");
  return 1;
}
