// A tiny Windows program for the DLL checks under Wine: loads IN_OMBRIX.dll from its own folder
// as the media player does, finds winampGetInModule2 by name, checks the record it gives, then
// fills in the instance handle and runs Init and Quit, which write plugin.ini beside the DLL.
// Prints one line and exits 0 when every check holds, 1 otherwise.
//
// With a song file and a missing file named (in_ombrix_probe.exe SONG MISSING), it also plays
// them as a host with a window of its own and an output that has played out at once: with
// LoopCount of 1 or more in plugin.ini, the module must post the end-of-file message
// (WM_USER + 2) to the window once for the song, after it has been written, and at once for the
// file that cannot be loaded.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "host/host_interface.h"

using namespace host;

namespace {
int fail(const char* what) {
  std::printf("module probe: %s\n", what);
  return 1;
}

constexpr UINT kEndOfFile = WM_USER + 2;
int bytesWritten = 0;

void __cdecl noInfo(int, int, int, int) {}
void __cdecl noVsaInit(int, int) {}
void __cdecl noVsaDeInit() {}
void __cdecl noPcm(void*, int, int, int) {}
void __cdecl noVsaSetInfo(int, int) {}
int __cdecl noDsp() { return 0; }
int __cdecl opened(int, int, int, int, int) { return 0; }
void __cdecl closed() {}
int __cdecl written(char*, int length) {
  bytesWritten += length;
  return 0;
}
int __cdecl room() { return 1 << 20; }
int __cdecl playedOut() { return 0; }
void __cdecl flushed(int) {}

// End-of-file messages that have reached the window.
int takeEndMessages(HWND window) {
  int messages = 0;
  MSG message;
  while (PeekMessageA(&message, window, kEndOfFile, kEndOfFile, PM_REMOVE)) ++messages;
  return messages;
}

// Plays `file` until the end-of-file message comes or ten seconds pass, then counts what else
// comes within 200 ms; true when exactly one came.
bool endIsReported(In_Module* record, HWND window, const char* file, int& messages) {
  record->Play(file);
  messages = 0;
  for (int waited = 0; waited < 10000 && messages == 0; waited += 10) {
    Sleep(10);
    messages += takeEndMessages(window);
  }
  Sleep(200);
  messages += takeEndMessages(window);
  record->Stop();
  return messages == 1;
}

int checkEndMessages(In_Module* record, const char* song, const char* missing) {
  HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                nullptr);
  if (window == nullptr) return fail("no message window");
  static Out_Module output = {};
  output.Open = opened;
  output.Close = closed;
  output.Write = written;
  output.CanWrite = room;
  output.IsPlaying = playedOut;
  output.Flush = flushed;
  record->hMainWindow = window;
  record->SetInfo = noInfo;
  record->SAVSAInit = noVsaInit;
  record->SAVSADeInit = noVsaDeInit;
  record->SAAddPCMData = noPcm;
  record->VSAAddPCMData = noPcm;
  record->VSASetInfo = noVsaSetInfo;
  record->dsp_isactive = noDsp;
  record->outMod = &output;
  int messages = 0;
  if (!endIsReported(record, window, song, messages) || bytesWritten == 0) {
    std::printf("module probe: %d end messages for the song after %d bytes\n", messages,
                bytesWritten);
    return 1;
  }
  if (!endIsReported(record, window, missing, messages)) {
    std::printf("module probe: %d end messages for a file that cannot be loaded\n", messages);
    return 1;
  }
  DestroyWindow(window);
  std::printf("module probe: the end of a %d-byte song and a missing file were each posted once\n",
              bytesWritten);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  HMODULE module = LoadLibraryA("IN_OMBRIX.dll");
  if (module == nullptr) return fail("IN_OMBRIX.dll does not load");
  typedef In_Module*(__cdecl * GetModule)();
  GetModule getModule =
      reinterpret_cast<GetModule>(reinterpret_cast<void*>(GetProcAddress(module, "winampGetInModule2")));
  if (getModule == nullptr) return fail("winampGetInModule2 is not exported by that name");
  In_Module* record = getModule();
  if (record == nullptr || record != getModule()) return fail("no record, or a different one");
  if (record->version != 0x100) return fail("version is not 0x100");
  if (std::strcmp(record->description, "Ombrix v0.3 (x86)") != 0) return fail("description");
  static const char extensions[] = "S98\0T98 sound log file (*.S98)\0";
  if (std::memcmp(record->FileExtensions, extensions, sizeof extensions) != 0) {
    return fail("extension list");
  }
  if (record->is_seekable != 1 || record->UsesOutputPlug != 1) return fail("flags");
  record->hDllInstance = module;
  record->Init();
  if (argc == 3 && checkEndMessages(record, argv[1], argv[2]) != 0) return 1;
  record->Quit();
  FreeLibrary(module);
  std::printf("module probe: record version 0x%x, Init and Quit done\n", 0x100);
  return 0;
}
