// A tiny Windows program for the DLL checks under Wine: loads IN_OMBRIX.dll from its own folder
// as the media player does, finds winampGetInModule2 by name, checks the record it gives, then
// fills in the instance handle and runs Init and Quit, which write plugin.ini beside the DLL.
// Prints one line and exits 0 when every check holds, 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "host/host_interface.h"

namespace {
int fail(const char* what) {
  std::printf("module probe: %s\n", what);
  return 1;
}
}  // namespace

int main() {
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
  record->Quit();
  FreeLibrary(module);
  std::printf("module probe: record version 0x%x, Init and Quit done\n", 0x100);
  return 0;
}
