// The chip's one-time set-up from plugin.ini in the module's folder: rhythm sample folder and the
// four section volumes, every setting written back so that the file lists what is in effect.
#pragma once
#include <cstdint>

#include "platform/win32.h"

namespace chip {

constexpr int kPathCapacity = 260;  // 259 characters and the terminator

// Reads plugin.ini beside the module file of `instance`, initialises the SoundChip and sets its
// volumes. Called once, from the host's Init.
void configureChip(HINSTANCE instance);

// The folder of the module file of `instance`, as a canonical full path ending in its separator,
// into `folder` (kPathCapacity characters). False, with `folder` empty, when the path cannot be
// had in full.
bool findModuleFolder(HINSTANCE instance, char* folder);

// Everything configureChip does once the module folder is known. An empty folder (one that
// could not be found) leaves plugin.ini alone and uses the defaults.
void configureChipFromFolder(const char* moduleFolder);

// Writes `value` as decimal text: "0", or the digits without leading zeros after a minus sign
// when negative. The platform's result is not looked at.
void writeIniNumber(const char* section, const char* key, int32_t value, const char* iniPath);

}  // namespace chip
