// The song-information fuzz target's input, shared with the seed generator:
//
//   flags   bits 0-1: title capacity 1, 7, 64 or 256 bytes; bit 2: the file is not created;
//           bit 3: ask through GetFileInfo (the host's 256-byte buffer), then again with an
//           empty name; bit 4: no title buffer; bit 5: no length; bit 6: read versions 1 to 3
//   L P     the lengths of the name and of the text already in the title buffer
//   name    L bytes: the file's name in the scratch folder, in the ANSI code page (Shift-JIS in
//           the native build); a zero byte reads as 'x' and a slash as a backslash
//   text    P bytes already in the title buffer (cut to fit, zero bytes read as 'x')
//   file    the rest: the file's bytes
#pragma once
#include <cstdint>

constexpr uint8_t kInfoCapacityMask = 0x03;
constexpr uint8_t kInfoNoFile = 0x04;
constexpr uint8_t kInfoThroughHostEntry = 0x08;
constexpr uint8_t kInfoNoTitle = 0x10;
constexpr uint8_t kInfoNoLength = 0x20;
constexpr uint8_t kInfoLaterVersions = 0x40;
constexpr int kInfoHeaderBytes = 3;
