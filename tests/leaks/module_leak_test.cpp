// The module leaves nothing behind: after Quit and dlclose no file descriptor it opened stays
// open and no block it allocated is lost, whatever files it was asked about and played: every
// accepted form, every rejected form, damaged files that still load, and names of no file.
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "host/host_interface.h"
#include "stress/stress_files.h"

using namespace host;

// Present only in a LeakSanitizer build: a leak check now, without ending the process.
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace {

// Descriptor number -> what it refers to.
std::map<int, std::string> openDescriptors() {
  std::map<int, std::string> open;
  DIR* folder = opendir("/proc/self/fd");
  if (!folder) return open;
  const int own = dirfd(folder);
  while (dirent* entry = readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    const int fd = std::stoi(entry->d_name);
    if (fd == own) continue;
    char target[4096];
    const ssize_t length = readlink(("/proc/self/fd/" + std::string(entry->d_name)).c_str(),
                                    target, sizeof target - 1);
    open[fd] = length > 0 ? std::string(target, size_t(length)) : "?";
  }
  closedir(folder);
  return open;
}

// A quiet host: its output takes everything, and fails to open when asked to.
std::atomic<bool> openFails{false};
std::atomic<int> opened{0};

int outOpen(int, int, int, int, int) {
  if (openFails) return -1;
  ++opened;
  return 100;
}
void outClose() { --opened; }
int outWrite(char*, int) { return 0; }
int outCanWrite() { return 1 << 20; }
int outAnswer() { return 0; }
int outPause(int) { return 0; }
void outTakeInt(int) {}
void outNothing() {}
void outNoDialog(HWND) {}
void hookInfo(int, int, int, int) {}
void hookInit(int, int) {}
void hookPcm(void*, int, int, int) {}
int hookDspInactive() { return 0; }

char outputName[] = "leak-test output";
Out_Module quietOutput = {0x10, outputName, 0, nullptr, nullptr, outNoDialog, outNoDialog,
                          outNothing, outNothing, outOpen, outClose, outWrite, outCanWrite,
                          outAnswer, outPause, outTakeInt, outTakeInt, outTakeInt, outAnswer,
                          outAnswer};

In_Module* startModule(void* library) {
  auto getModule = reinterpret_cast<In_Module* (*)()>(dlsym(library, "winampGetInModule2"));
  if (!getModule) return nullptr;
  In_Module* module = getModule();
  module->hDllInstance = library;
  module->SetInfo = hookInfo;
  module->SAVSAInit = hookInit;
  module->SAVSADeInit = outNothing;
  module->SAAddPCMData = hookPcm;
  module->VSAAddPCMData = hookPcm;
  module->VSASetInfo = hookInit;
  module->dsp_isactive = hookDspInactive;
  module->outMod = &quietOutput;
  module->Init();
  return module;
}

constexpr int kTitleBuffer = 2048;  // the host's title buffer

// Everything the host does with a file: asks about it, plays it (with the output opening and
// failing to open), seeks and stops.
void driveEveryFile(In_Module* module, const std::vector<Fixture>& files) {
  for (const Fixture& file : files) {
    for (bool failOpen : {false, true}) {
      openFails = failOpen;
      char title[kTitleBuffer] = "";
      int length = 0;
      module->GetFileInfo(file.path.c_str(), title, &length);
      module->Play(file.path.c_str());
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
      module->SetOutputTime(500);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      module->Stop();
    }
  }
  openFails = false;
}


class ModuleLeakTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ombrix-leaks-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = std::string(pattern) + "/";
    files_ = writeFixtures(folder_);
    ASSERT_FALSE(files_.empty());
    // The module runs from a copy here, so that the plugin.ini its Init writes stays out of the
    // build's folder, where other tests read theirs.
    module_ = folder_ + "in_ombrix.so";
    std::ifstream in(OMBRIX_MODULE_PATH, std::ios::binary);
    std::ofstream out(module_, std::ios::binary);
    out << in.rdbuf();
    ASSERT_TRUE(in && out) << "cannot copy " << OMBRIX_MODULE_PATH;
  }
  void TearDown() override {
    for (const Fixture& file : files_) unlink(file.path.c_str());
    unlink(module_.c_str());
    unlink((folder_ + "plugin.ini").c_str());
    rmdir(folder_.c_str());
  }
  std::string folder_;
  std::string module_;
  std::vector<Fixture> files_;
};

TEST_F(ModuleLeakTest, QuitAndUnloadLeaveNoDescriptorAndNoBlock) {
  const std::map<int, std::string> before = openDescriptors();
  // Twice: a host may load the module again after unloading it.
  for (int load = 0; load < 2; ++load) {
    void* library = dlopen(module_.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    In_Module* module = startModule(library);
    ASSERT_NE(module, nullptr);
    driveEveryFile(module, files_);
    // Quit with a song still playing: Quit itself must stop it and release everything.
    module->Play(files_.front().path.c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    module->Quit();
    EXPECT_EQ(opened.load(), 0) << "the output was left open";
    dlclose(library);
  }
  const std::map<int, std::string> after = openDescriptors();
  for (const auto& [fd, target] : after) {
    EXPECT_TRUE(before.count(fd)) << "descriptor " << fd << " left open, on " << target;
  }
  if (__lsan_do_recoverable_leak_check) {
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "blocks leaked; the report is above";
  }
}

}  // namespace
