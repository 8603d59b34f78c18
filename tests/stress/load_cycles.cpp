// Load, play, stop, play, quit and unload, over and over, as a media player does when the user
// opens and closes it: after Stop and after Quit the play thread must have ended outright (not
// only have said so), for after Quit the host may unload the module under it.
//
//   load_cycles MODULE [--cycles N]
//
// Prints the figures; exit status 0 when every thread had ended when Stop and Quit returned.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "host/host_interface.h"
#include "stress_files.h"
#include "stress_system.h"

using namespace host;

namespace {

constexpr int kStartBoundMs = 10000;

std::atomic<int> writes{0};
std::atomic<int> openOutputs{0};
std::atomic<ThreadWatch*> playThreadWatch{nullptr};

// The output module: plenty of room, and a watch on the play thread from its first call.
int OMBRIX_CDECL outOpen(int, int, int, int, int) {
  playThreadWatch = watchCurrentThread();
  ++openOutputs;
  return 100;
}
void OMBRIX_CDECL outClose() { --openOutputs; }
int OMBRIX_CDECL outWrite(char*, int) {
  ++writes;
  return 0;
}
int OMBRIX_CDECL outCanWrite() { return 1 << 20; }
int OMBRIX_CDECL outAnswer() { return 0; }
int OMBRIX_CDECL outPause(int) { return 0; }
void OMBRIX_CDECL outTake(int) {}
void OMBRIX_CDECL outNothing() {}
void OMBRIX_CDECL outNoDialog(HWND) {}
char outputDescription[] = "load-cycle output";
Out_Module output = {0x10,    outputDescription, 0,         nullptr, nullptr,    outNoDialog, outNoDialog,
                     outNothing, outNothing,     outOpen,   outClose, outWrite,  outCanWrite, outAnswer,
                     outPause, outTake,          outTake,   outTake,  outAnswer, outAnswer};

void OMBRIX_CDECL hookInfo(int, int, int, int) {}
void OMBRIX_CDECL hookInit(int, int) {}
void OMBRIX_CDECL hookPcm(void*, int, int, int) {}
int OMBRIX_CDECL hookDspInactive() { return 0; }

bool copyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  if (!in || !out) return false;
  out << in.rdbuf();
  return bool(out);
}

// Plays `song` until its first block reaches the output, then ends it with `end` (Stop or
// Quit); true when the play thread had ended by the time `end` returned.
bool playThenEnd(In_Module* module, const std::string& song, void(OMBRIX_CDECL* end)(), bool* started) {
  writes = 0;
  playThreadWatch = nullptr;
  module->Play(song.c_str());
  const int64_t bound = nowMs() + kStartBoundMs;
  while (writes == 0 && nowMs() < bound) sleepMs(1);
  *started = writes != 0;
  end();
  ThreadWatch* watch = playThreadWatch.exchange(nullptr);
  if (watch == nullptr) return true;
  const bool ended = watchedThreadEnded(watch);
  forgetThreadWatch(watch);
  return ended && openOutputs == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s MODULE [--cycles N]\n", argv[0]);
    return 2;
  }
  int cycles = 1000;
  if (argc == 4 && std::string(argv[2]) == "--cycles") cycles = std::atoi(argv[3]);

  const std::string folder = makeScratchFolder();
  std::vector<Fixture> fixtures = folder.empty() ? std::vector<Fixture>() : writeFixtures(folder);
  std::string song;
  for (const Fixture& fixture : fixtures) {
    if (fixture.kind == FixtureKind::playable && song.empty()) song = fixture.path;
  }
  const std::string modulePath = argv[1];
  const std::string copy = folder + modulePath.substr(modulePath.find_last_of("/\\") + 1);
  if (song.empty() || !copyFile(modulePath, copy)) {
    std::fprintf(stderr, "cannot write the song or copy the module into a scratch folder\n");
    if (!folder.empty()) removeScratchFolder(folder);
    return 1;
  }

  int aliveAfterStop = 0, aliveAfterQuit = 0, notStarted = 0, completed = 0;
  const int64_t began = nowMs();
  for (; completed < cycles; ++completed) {
    std::string error;
    LoadedModule* library = loadModuleFile(copy.c_str(), &error);
    auto getModule = library ? reinterpret_cast<In_Module*(OMBRIX_CDECL*)()>(
                                   moduleSymbol(library, "winampGetInModule2"))
                             : nullptr;
    In_Module* module = getModule ? getModule() : nullptr;
    if (module == nullptr) {
      std::fprintf(stderr, "cycle %d: cannot load %s: %s\n", completed, copy.c_str(), error.c_str());
      if (library) unloadModuleFile(library);
      break;
    }
    module->hDllInstance = moduleInstance(library);
    module->SetInfo = hookInfo;
    module->SAVSAInit = hookInit;
    module->SAVSADeInit = outNothing;
    module->SAAddPCMData = hookPcm;
    module->VSAAddPCMData = hookPcm;
    module->VSASetInfo = hookInit;
    module->dsp_isactive = hookDspInactive;
    module->outMod = &output;
    module->Init();

    bool started = false;
    if (!playThenEnd(module, song, module->Stop, &started)) ++aliveAfterStop;
    notStarted += started ? 0 : 1;
    if (!playThenEnd(module, song, module->Quit, &started)) ++aliveAfterQuit;
    notStarted += started ? 0 : 1;
    unloadModuleFile(library);
  }
  const int64_t took = nowMs() - began;
  removeScratchFolder(folder);

  std::printf("%d load/play/stop/play/quit/unload cycles in %lld ms: play thread still alive after Stop %d, "
              "after Quit %d; %d plays never reached the output\n",
              completed, (long long)took, aliveAfterStop, aliveAfterQuit, notStarted);
  const bool passed = completed == cycles && aliveAfterStop == 0 && aliveAfterQuit == 0 && notStarted == 0;
  std::printf(passed ? "passed\n" : "FAILED\n");
  return passed ? 0 : 1;
}
