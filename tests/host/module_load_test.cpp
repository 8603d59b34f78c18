// The native module file as a host loads it: every symbol resolves at load time, the export is
// found by name, and Init finds the module's own folder (the shared library's, not the host
// program's) and writes plugin.ini there.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "../platform/scratch_folder.h"
#include "host/host_interface.h"

using namespace host;

namespace {

TEST(ModuleFile, LoadsGivesItsRecordAndKeepsItsSettingsBesideItself) {
  ScratchFolder folder;
  const std::string copy = folder.file("in_ombrix.so");
  std::filesystem::copy_file(OMBRIX_MODULE_FILE, copy);
  void* module = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto getModule = reinterpret_cast<In_Module* (*)()>(dlsym(module, "winampGetInModule2"));
  ASSERT_NE(getModule, nullptr);
  In_Module* record = getModule();
  EXPECT_EQ(record->version, 0x100);
  EXPECT_STREQ(record->description, "Ombrix v0.3 (x86)");
  EXPECT_EQ(dlsym(module, "inModule"), nullptr);

  record->hDllInstance = static_cast<HINSTANCE>(module);
  record->Init();
  record->Quit();
  EXPECT_EQ(readWholeFile(folder.file("plugin.ini")),
            "[OMBRIX]\nRhythmWaveFilePath=" + folder.path() +
                "\nVolumeFM=0\nVolumeSSG=0\nVolumeRHYTHM=0\nVolumeADPCM=0\nLoopCount=0\nFadeSeconds=8\nReadLaterVersions=0\n");
  dlclose(module);
}

}  // namespace
