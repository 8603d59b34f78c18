// The play-control stress program: loads the module library as the media player does, then has
// several host threads issue random Play (good, damaged, rejected and missing files), Stop,
// SetOutputTime, Pause/UnPause, GetFileInfo, GetLength and the other entry points, while a
// watchdog checks that every call returns in time and that at most one play thread exists.
// Playback calls are serialised among the threads, as the host makes them one at a time;
// GetFileInfo runs unserialised, as the host may call it on several threads at once. A last
// phase has careless hosts, which break that rule: their Play, Stop and Quit calls come from
// every thread at once, with only the checks that hold whatever order the calls take.
//
//   play_control_stress MODULE [--operations N] [--threads N] [--bound-ms N] [--seed N]
//
// Exit status 0 when every invariant held, 1 otherwise.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fake_host.h"
#include "host/host_interface.h"
#include "stress_files.h"
#include "stress_system.h"

using namespace host;

namespace {

struct Settings {
  const char* modulePath = nullptr;
  int operations = 4000;
  int threads = 4;
  int boundMs = 10000;
  uint64_t seed = 0x5EED;
};

// What the watchdog sees of one host thread: the entry point it is inside and since when.
struct CallSlot {
  std::atomic<const char*> call{nullptr};
  std::atomic<int64_t> sinceMs{0};
};

constexpr int kMaxHostThreads = 16;
constexpr int kTitleCapacity = 2048;  // the host's title buffer for GetFileInfo
constexpr int kThreadSurplusMs = 100;

In_Module* module;
std::vector<Fixture> fixtures;
StressLock* playbackLock;
CallSlot slots[kMaxHostThreads];
std::atomic<int> operationsLeft{0};
std::atomic<bool> watching{true};
std::atomic<bool> hostsMayBegin{false};
// While set, Play, Stop and Quit are made without playbackLock, and what the host thread sees
// right after them (length, pause state, output closed) is not checked: another thread's call
// may have come between.
std::atomic<bool> carelessHosts{false};
std::atomic<int> threadsAtRest{0};
int threadsBesideHosts = 0;  // the main thread, the watchdog and any the system keeps
std::atomic<int> mostThreadsSeen{0};
std::atomic<int> longestCallMs{0};
Settings settings;

struct Counts {
  std::atomic<int> plays{0}, stops{0}, seeks{0}, pauses{0}, infos{0}, other{0};
} counts;

// Marks the calling host thread as inside `call` for as long as the timer lives.
class CallTimer {
 public:
  CallTimer(int slot, const char* call) : slot_(slots[slot]) {
    slot_.sinceMs = nowMs();
    slot_.call = call;
  }
  ~CallTimer() {
    int took = int(nowMs() - slot_.sinceMs);
    for (int longest = longestCallMs; took > longest && !longestCallMs.compare_exchange_weak(longest, took);) {
    }
    slot_.call = nullptr;
  }

 private:
  CallSlot& slot_;
};

// The watchdog: a call that does not return within the bound is a deadlock or a hang, which no
// later check could report, so it ends the program at once.
void watchdog(void*) {
  int64_t surplusSinceMs = -1;
  while (watching) {
    int64_t now = nowMs();
    for (int i = 0; i < settings.threads; ++i) {
      const char* call = slots[i].call;
      if (call && now - slots[i].sinceMs > settings.boundMs) {
        std::fprintf(stderr, "violation: %s on host thread %d has not returned after %d ms\n", call, i,
                     settings.boundMs);
        std::fflush(stderr);
        std::_Exit(1);
      }
    }
    // A play thread that has finished its teardown may take a moment more to leave the system's
    // list, so only a surplus that lasts counts.
    int threadsNow = processThreadCount();
    for (int most = mostThreadsSeen; threadsNow > most && !mostThreadsSeen.compare_exchange_weak(most, threadsNow);) {
    }
    if (threadsNow <= threadsAtRest + 1) {
      surplusSinceMs = -1;
    } else if (surplusSinceMs < 0) {
      surplusSinceMs = now;
    } else if (now - surplusSinceMs > kThreadSurplusMs) {
      reportViolation("the process has had " + std::to_string(threadsNow) + " threads for " +
                      std::to_string(now - surplusSinceMs) + " ms, more than " +
                      std::to_string(threadsAtRest + 1) + " (one play thread at most)");
      surplusSinceMs = -1;
    }
    sleepMs(2);
  }
}

const Fixture& randomFixture() { return fixtures[nextRandom() % fixtures.size()]; }

// Damaged files and overlong names get whatever answer the module chooses for them.
bool answerIsFixed(const Fixture& file) {
  return file.kind != FixtureKind::damaged && file.kind != FixtureKind::longName;
}

void checkLength(const Fixture& file, int length, const char* call) {
  int expected = file.kind == FixtureKind::playable ? file.lengthMs : 0;
  if (answerIsFixed(file) && length != expected) {
    reportViolation(std::string(call) + " gave " + std::to_string(length) + " ms for " + file.path +
                    ", not " + std::to_string(expected));
  }
}

void carelessPlay(int slot, const Fixture& file) {
  CallTimer timer(slot, "Play");
  if (module->Play(file.path.c_str()) != 0) reportViolation("Play could not start a thread for " + file.path);
}

void play(int slot) {
  const Fixture& file = randomFixture();
  if (carelessHosts) {
    carelessPlay(slot, file);
    ++counts.plays;
    return;
  }
  takeLock(playbackLock);
  setFakeHostQuiet(false);
  {
    CallTimer timer(slot, "Play");
    if (module->Play(file.path.c_str()) != 0) reportViolation("Play could not start a thread for " + file.path);
  }
  int length;
  {
    CallTimer timer(slot, "GetLength");
    length = module->GetLength();
  }
  checkLength(file, length, "GetLength");
  {
    CallTimer timer(slot, "IsPaused");
    if (module->IsPaused() != 0) reportViolation("IsPaused gives 1 right after Play");
  }
  releaseLock(playbackLock);
  ++counts.plays;
}

// Stop, or as often Quit, which stops playback the same way.
void carelessStop(int slot) {
  const bool quit = nextRandom() % 2;
  CallTimer timer(slot, quit ? "Quit" : "Stop");
  if (quit) module->Quit();
  else module->Stop();
}

void stop(int slot) {
  if (carelessHosts) {
    carelessStop(slot);
    ++counts.stops;
    return;
  }
  takeLock(playbackLock);
  {
    CallTimer timer(slot, "Stop");
    module->Stop();
  }
  if (fakeHostOutputOpen()) reportViolation("the output is still open after Stop returned");
  setFakeHostQuiet(true);
  releaseLock(playbackLock);
  ++counts.stops;
}

void seek(int slot) {
  static const int targets[] = {0, 5, 440, 1000, 1499, 1500, 30000, 59990, 120000, -1, 0x7FFFFFFF};
  int target = nextRandom() % 2 ? int(nextRandom() % 61000) : targets[nextRandom() % 11];
  takeLock(playbackLock);
  {
    CallTimer timer(slot, "SetOutputTime");
    module->SetOutputTime(target);
  }
  releaseLock(playbackLock);
  ++counts.seeks;
}

void pauseOrResume(int slot) {
  bool pause = nextRandom() % 2;
  takeLock(playbackLock);
  {
    CallTimer timer(slot, pause ? "Pause" : "UnPause");
    if (pause) module->Pause();
    else module->UnPause();
  }
  int paused;
  {
    CallTimer timer(slot, "IsPaused");
    paused = module->IsPaused();
  }
  // A careless host's Play, on another thread, may clear the pause in between.
  if (!carelessHosts && paused != (pause ? 1 : 0)) reportViolation("IsPaused does not follow Pause and UnPause");
  releaseLock(playbackLock);
  ++counts.pauses;
}

// What GetFileInfo must have given for a named file, from a title buffer that held `before`.
void checkFileInfo(const Fixture& file, const std::string& before, const char* title, int length) {
  if (file.kind == FixtureKind::playable) {
    std::string expected = file.title[0] == ' ' ? before + file.title : file.title;
    if (title != expected) reportViolation("GetFileInfo gave the title \"" + std::string(title) + "\" for " + file.path);
    checkLength(file, length, "GetFileInfo");
  } else if (answerIsFixed(file) && (title != before || length != -7)) {
    reportViolation("GetFileInfo changed the title or length for the unreadable " + file.path);
  }
}

// Unserialised, as the host's playlist threads call it. Now and then without a name: the
// answer is then for whichever file another thread named last, and only its form is checked.
void fileInfo(int slot) {
  const Fixture& file = randomFixture();
  const bool unnamed = nextRandom() % 10 == 0;
  const char* name = unnamed ? (nextRandom() % 2 ? "" : nullptr) : file.path.c_str();
  char* title = static_cast<char*>(std::malloc(kTitleCapacity));
  std::strcpy(title, nextRandom() % 4 ? "" : "kept ");
  std::string before = title;
  int length = -7;
  {
    CallTimer timer(slot, "GetFileInfo");
    module->GetFileInfo(name, title, &length);
  }
  if (std::memchr(title, 0, kTitleCapacity) == nullptr) {
    reportViolation("GetFileInfo left an unterminated title");
  } else if (!unnamed) {
    checkFileInfo(file, before, title, length);
  }
  std::free(title);
  ++counts.infos;
}

void passThroughCall(int slot) {
  takeLock(playbackLock);
  switch (nextRandom() % 8) {
    case 6: {
      // The entries behind the host's preferences and file-info menu items: no dialog of their
      // own, so they return at once. (About shows a message box and waits for the user.)
      CallTimer timer(slot, "Config");
      module->Config(nullptr);
      break;
    }
    case 7: {
      CallTimer timer(slot, "InfoBox");
      if (module->InfoBox(randomFixture().path.c_str(), nullptr) != 0) {
        reportViolation("InfoBox did not answer 0");
      }
      break;
    }
    case 0: {
      CallTimer timer(slot, "GetOutputTime");
      module->GetOutputTime();
      break;
    }
    case 1: {
      CallTimer timer(slot, "SetVolume");
      module->SetVolume(int(nextRandom() % 256));
      break;
    }
    case 2: {
      CallTimer timer(slot, "SetPan");
      module->SetPan(int(nextRandom() % 257) - 128);
      break;
    }
    case 3: {
      CallTimer timer(slot, "GetLength");
      module->GetLength();
      break;
    }
    case 4: {
      // The host's equaliser, as it passes it on whenever the user moves a slider.
      char bands[10];
      for (char& band : bands) band = char(nextRandom() % 64);
      CallTimer timer(slot, "EQSet");
      module->EQSet(int(nextRandom() % 2), bands, int(nextRandom() % 64));
      break;
    }
    default: {
      CallTimer timer(slot, "IsOurFile");
      if (module->IsOurFile(randomFixture().path.c_str()) != 0) reportViolation("IsOurFile claimed a file");
    }
  }
  releaseLock(playbackLock);
  ++counts.other;
}

void hostThread(void* argument) {
  int slot = int(reinterpret_cast<intptr_t>(argument));
  while (!hostsMayBegin) sleepMs(1);
  while (operationsLeft.fetch_sub(1) > 0) {
    uint64_t pick = nextRandom() % 100;
    if (pick < 22) play(slot);
    else if (pick < 33) stop(slot);
    else if (pick < 50) seek(slot);
    else if (pick < 60) pauseOrResume(slot);
    else if (pick < 80) fileInfo(slot);
    else if (pick < 92) passThroughCall(slot);
    else sleepMs(20 + int(nextRandom() % 40));  // a listener lets the song play a while
    sleepMs(int(nextRandom() % 10));
  }
}

bool parseSettings(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option.rfind("--", 0) != 0) {
      settings.modulePath = argv[i];
      continue;
    }
    if (i + 1 >= argc) return false;
    long long value = std::atoll(argv[++i]);
    if (option == "--operations") settings.operations = int(value);
    else if (option == "--threads") settings.threads = int(value);
    else if (option == "--bound-ms") settings.boundMs = int(value);
    else if (option == "--seed") settings.seed = uint64_t(value);
    else return false;
  }
  return settings.modulePath && settings.threads >= 1 && settings.threads <= kMaxHostThreads;
}

// Runs `operations` random calls on the host threads and stops playback at the end. The
// threads at rest are the host threads and those that existed before the first phase.
void runPhase(int operations, bool careless) {
  carelessHosts = careless;
  // Careless hosts may have a song play after any Stop has returned.
  setFakeHostQuiet(!careless);
  operationsLeft = operations;
  hostsMayBegin = false;
  threadsAtRest = 1 << 20;
  StressThread* hosts[kMaxHostThreads];
  for (int i = 0; i < settings.threads; ++i) {
    hosts[i] = startThread(hostThread, reinterpret_cast<void*>(intptr_t(i)));
  }
  threadsAtRest = threadsBesideHosts + settings.threads;
  hostsMayBegin = true;
  for (int i = 0; i < settings.threads; ++i) joinThread(hosts[i]);
  takeLock(playbackLock);
  module->Stop();
  setFakeHostQuiet(true);
  releaseLock(playbackLock);
  // The play thread may still be leaving the system's list of threads, and the C library frees
  // what it keeps for a thread only then: the heap is measured once it has gone.
  const int64_t settleUntil = nowMs() + 1000;
  while (processThreadCount() > threadsBesideHosts && nowMs() < settleUntil) sleepMs(2);
  if (processThreadCount() > threadsBesideHosts) reportViolation("a play thread outlived Stop by a second");
}

bool copyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return false;
  std::ofstream out(to, std::ios::binary);
  if (!out) return false;
  out << in.rdbuf();
  return bool(out);
}

// The module runs from a copy in the scratch folder, with the rhythm samples found beside the
// original, so that the plugin.ini its Init writes lands there and not beside the build's module,
// where other tests read it.
std::string copyModuleInto(const std::string& modulePath, const std::string& folder) {
  const size_t separator = modulePath.find_last_of("/\\");
  const std::string moduleFolder = separator == std::string::npos ? "" : modulePath.substr(0, separator + 1);
  const std::string copy = folder + modulePath.substr(separator + 1);
  if (!copyFile(modulePath, copy)) return std::string();
  for (const char* sample : {"BD", "SD", "TOP", "HH", "TOM", "RIM"}) {
    const std::string name = std::string("2608_") + sample + ".WAV";
    copyFile(moduleFolder + name, folder + name);
  }
  return copy;
}

}  // namespace

int main(int argc, char** argv) {
  if (!parseSettings(argc, argv)) {
    std::fprintf(stderr, "usage: %s MODULE [--operations N] [--threads N] [--bound-ms N] [--seed N]\n", argv[0]);
    return 2;
  }
  std::string folder = makeScratchFolder();
  if (folder.empty()) {
    std::fprintf(stderr, "cannot make a scratch folder\n");
    return 1;
  }
  fixtures = writeFixtures(folder);
  if (fixtures.empty()) {
    std::fprintf(stderr, "cannot write the test files into %s\n", folder.c_str());
    removeScratchFolder(folder);
    return 1;
  }

  std::string error;
  const std::string modulePath = copyModuleInto(settings.modulePath, folder);
  LoadedModule* library = modulePath.empty() ? nullptr : loadModuleFile(modulePath.c_str(), &error);
  if (!library) {
    std::fprintf(stderr, "cannot copy or load %s: %s\n", settings.modulePath, error.c_str());
    removeScratchFolder(folder);
    return 1;
  }
  auto getModule = reinterpret_cast<In_Module*(OMBRIX_CDECL*)()>(moduleSymbol(library, "winampGetInModule2"));
  if (!getModule || !(module = getModule())) {
    std::fprintf(stderr, "%s has no input-module record\n", settings.modulePath);
    unloadModuleFile(library);
    removeScratchFolder(folder);
    return 1;
  }
  module->hDllInstance = moduleInstance(library);
  installFakeHost(module, settings.seed);
  module->Init();
  playbackLock = createLock();

  threadsAtRest = 1 << 20;
  StressThread* guard = startThread(watchdog, nullptr);
  // Counted after the first thread was made: a runtime may start a helper thread with it.
  sleepMs(20);
  threadsBesideHosts = processThreadCount();
  // A short first phase puts in place what the system allocates once (thread bookkeeping of the
  // C library, stream buffers), so that the memory level taken after it is the one to return to.
  runPhase(settings.operations / 10 + 20, false);
  size_t heapBefore = heapBytesInUse();
  int64_t began = nowMs();
  runPhase(settings.operations, false);
  int64_t took = nowMs() - began;
  size_t heapAfter = heapBytesInUse();
  const int carelessOperations = settings.operations / 2;
  const int64_t carelessBegan = nowMs();
  runPhase(carelessOperations, true);
  const int64_t carelessTook = nowMs() - carelessBegan;
  const size_t heapAfterCareless = heapBytesInUse();
  // Quit while a song plays: it stops the song as Stop does, within the same bound.
  setFakeHostQuiet(false);
  module->Play(fixtures[0].path.c_str());
  sleepMs(30);
  {
    CallTimer timer(0, "Quit");
    module->Quit();
  }
  setFakeHostQuiet(true);
  if (fakeHostOutputOpen()) reportViolation("the output is still open after Quit returned");
  watching = false;
  joinThread(guard);

  FakeHostTotals totals = fakeHostTotals();
  if (totals.successfulOpens != totals.closes || totals.closes != totals.visualisationDeInits) {
    reportViolation(std::to_string(totals.successfulOpens) + " successful Open calls, but " +
                    std::to_string(totals.closes) + " Close and " + std::to_string(totals.visualisationDeInits) +
                    " SAVSADeInit calls");
  }
  // A block, a song or a thread handle lost per Play would leave far more than this after the
  // hundreds of Plays of a phase. The level at rest itself now and then differs by one
  // allocation of about 32 KiB between two measures (seen natively and under AddressSanitizer,
  // in about one run of twenty, in either direction), which is not a loss.
  const size_t kHeapSlack = 64 * 1024;
  if (heapAfter > heapBefore + kHeapSlack) {
    reportViolation("heap in use grew from " + std::to_string(heapBefore) + " to " + std::to_string(heapAfter) +
                    " bytes");
  }
  if (heapAfterCareless > heapBefore + kHeapSlack) {
    reportViolation("heap in use grew from " + std::to_string(heapBefore) + " to " +
                    std::to_string(heapAfterCareless) + " bytes after the careless hosts");
  }

  std::printf("%d operations (after a first phase) on %d host threads in %lld ms: %d Play, %d Stop, %d SetOutputTime, %d Pause/UnPause, "
              "%d GetFileInfo, %d other\n",
              settings.operations, settings.threads, (long long)took, int(counts.plays), int(counts.stops),
              int(counts.seeks), int(counts.pauses), int(counts.infos), int(counts.other));
  std::printf("then %d operations by careless hosts in %lld ms\n", carelessOperations, (long long)carelessTook);
  std::printf("output: %d opened, %d Open failures, %d closed, %d SAVSADeInit; %lld writes, %lld bytes, largest %d; "
              "%d flushes; %d blocks doubled by the DSP hook\n",
              totals.successfulOpens, totals.failedOpens, totals.closes, totals.visualisationDeInits,
              (long long)totals.writes, (long long)totals.bytesWritten, totals.largestWrite, totals.flushes,
              totals.dspBlocksDoubled);
  std::printf("threads at rest %d, most seen %d; longest call %d ms; heap in use %zu bytes before, %zu after, %zu after the careless hosts\n",
              int(threadsAtRest), int(mostThreadsSeen), int(longestCallMs), heapBefore, heapAfter,
              heapAfterCareless);

  destroyLock(playbackLock);
  unloadModuleFile(library);
  removeScratchFolder(folder);
  printViolationSummary();
  if (violationCount() != 0) {
    std::printf("FAILED: %d violations\n", violationCount());
    return 1;
  }
  std::printf("passed\n");
  return 0;
}
