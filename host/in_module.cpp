// The input-module record: the module's description, the file type it serves, its flags and
// entry points; and the entries of its own that need no playback: Config, About, Init, Quit,
// InfoBox, IsOurFile and EQSet.
#include "host/in_module.h"

#include "chip/configure_chip.h"
#include "host/file_info.h"
#include "host/module_state.h"
#include "host/playback.h"

namespace host {

namespace {

const char kDescription[] = "Ombrix v0.3 (x86)";
// One extension with its description, closed by an empty string: the literal's own zero byte
// makes the second NUL.
const char kFileExtensions[] = "S98\0T98 sound log file (*.S98)\0";

}  // namespace

// The headings stand as the about box has always shown them; the credit lines are true of what
// this module is built from: the emulator is our own, and the zlib years are those of the zlib
// release it links (1.2.13).
const char kAboutText[] =
    "M88 - PC-88 Emulator | FM Sound Generator - Core Unit\n"
    "\tOur own YM2608 emulator takes its place: (C) 2026 the Ombrix project\n"
    "\n"
    "ZLIB 1.1.3\n"
    "\t(C) 1995-2022 Jean-loup Gailly and Mark Adler\n"
    "\n"
    "Ombrix\n"
    "\t(C) 2026 the Ombrix project\n"
    "\t\tmailto:ombrix@users.invalid\n"
    "\t\thttp://ombrix.invalid/";

// No settings dialog: the settings live in plugin.ini.
void Config(HWND) {}

void About(HWND parent) { MessageBoxA(parent, kAboutText, kDescription, MB_OK); }

void Init() { chip::configureChip(inModule.hDllInstance, &moduleState.songSettings); }

// The chip stays: it lives until the module is unloaded.
void Quit() { stopPlayback(); }

int InfoBox(const char*, HWND) { return 0; }

int IsOurFile(const char*) { return 0; }

// The module has no equaliser of its own; the host's settings are taken and ignored.
void EQSet(int, char*, int) {}

In_Module inModule = {
    0x100,            kDescription, nullptr,  nullptr, kFileExtensions,
    1,                1,            Config,   About,   Init,
    Quit,             GetFileInfo,        InfoBox,  IsOurFile, Play,
    Pause,            UnPause,      IsPaused, Stop,    GetLength,
    GetOutputTime,    SetOutputTime, SetVolume, SetPan, nullptr,
    nullptr,          nullptr,      nullptr,  nullptr, nullptr,
    nullptr,          nullptr,      nullptr,  nullptr, nullptr,
    EQSet,            nullptr,      nullptr,
};

}  // namespace host
