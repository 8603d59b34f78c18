// The native module file as a host loads it: every symbol resolves at load time, the export is
// found by name, and Init finds the module's own folder (the shared library's, not the host
// program's) and writes plugin.ini there; hosts that start at the same moment beside one
// plugin.ini keep the user's values in it.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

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
                "\nVolumeFM=0\nVolumeSSG=0\nVolumeRHYTHM=0\nVolumeADPCM=0\nLoopCount=0\nFadeSeconds=8\nReadLaterVersions=0\nExactSeek=0\n");
  dlclose(module);
}

// A host process: waits until `start` is closed, then loads the module, initialises it (which
// reads plugin.ini and writes every setting back) and unloads it.
[[noreturn]] void runHost(const std::string& module, int start) {
  char go;
  while (read(start, &go, 1) < 0) {
  }
  void* library = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  auto getModule = library != nullptr
                       ? reinterpret_cast<In_Module* (*)()>(dlsym(library, "winampGetInModule2"))
                       : nullptr;
  if (getModule == nullptr) _exit(2);
  In_Module* record = getModule();
  record->hDllInstance = static_cast<HINSTANCE>(library);
  record->Init();
  record->Quit();
  _exit(0);
}

// Eight hosts start at once, twenty times over, beside a plugin.ini that holds some of the
// user's values: every one of them is still there afterwards, and no host read a half-written
// file (which would have made it write the defaults back over them).
TEST(ModuleFile, HostsStartingAtOnceKeepTheUsersSettings) {
  ScratchFolder folder;
  const std::string module = folder.file("in_ombrix.so");
  std::filesystem::copy_file(OMBRIX_MODULE_FILE, module);
  const std::string ini = folder.file("plugin.ini");
  // The module adds its missing keys inside its section, so the user's lines after it move on
  // with every write: a write cut short by another's would lose them.
  const std::string users =
      "; mine\n[OMBRIX]\nVolumeFM=-7\nVolumeSSG=12\n\n[Mine]\nLoopCount=3\nNote=keep me\n";
  constexpr int kHosts = 8;
  for (int round = 0; round < 20; ++round) {
    writeWholeFile(ini, users);
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> hosts;
    for (int i = 0; i < kHosts; ++i) {
      const pid_t host = fork();
      ASSERT_GE(host, 0);
      if (host == 0) {
        close(start[1]);
        runHost(module, start[0]);
      }
      hosts.push_back(host);
    }
    close(start[0]);
    close(start[1]);  // every host sees the end of the pipe at once
    for (const pid_t host : hosts) {
      int status = 0;
      ASSERT_EQ(waitpid(host, &status, 0), host);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
    }
    const std::string after = readWholeFile(ini);
    for (const char* value : {"; mine\n[OMBRIX]\nVolumeFM=-7\nVolumeSSG=12\n",
                              "\n\n[Mine]\nLoopCount=3\nNote=keep me\n"}) {
      EXPECT_NE(after.find(value), std::string::npos) << "round " << round << ": " << after;
    }
  }
}

}  // namespace
