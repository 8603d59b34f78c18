// The stand-in host's output module and hooks, with the state machine every output session must
// follow: Open (successful) -> SetInfo, SAVSAInit, VSASetInfo -> blocks -> Close -> SAVSADeInit.
#include "fake_host.h"

#include <atomic>
#include <cstdio>

#include "stress_system.h"

namespace {

// Plays the host's side for the module under test: the output functions and hooks check each call
// against the current session and report whatever breaks the rules, while random answers steer the
// module down different paths. Open, Close and SAVSADeInit move the session on; the other calls
// only test it. Session, quiet flag and totals are shared between the play thread and the host
// threads under bookLock. installFakeHost must run first, since it creates that lock, and
// setFakeHostQuiet(false) must come before playback starts, since quiet is initially true.
enum class Session { Closed, Open, AwaitingDeInit };

StressLock* bookLock;  // guards everything below that is not atomic
Session session = Session::Closed;
// Meaningful only while the session is not Closed; each successful Open sets it anew.
uint64_t sessionThread = 0;
bool quiet = true;
int lastCanWrite = 0;
FakeHostTotals totals;
std::atomic<int> violations{0};
std::atomic<int> outputPaused{0};
std::atomic<uint64_t> randomState{0};
std::atomic<int> outputTimeMs{0};

char outputDescription[] = "stress-test output";

// Every call the play thread makes passes here first: it must not come while the host expects
// quiet, nor from a second thread while a session is open.
void checkPlayThreadCall(const char* call) {
  // Reads the session state without locking, so the caller must already hold bookLock.
  if (quiet) reportViolation(std::string(call) + " called after Stop returned");
  // AwaitingDeInit counts too, so SAVSADeInit must come from the thread that opened the output.
  // While Closed, any thread may call, as a new song may bring a new play thread.
  if (session != Session::Closed && currentThreadId() != sessionThread) {
    reportViolation(std::string(call) + " called by a second play thread");
  }
}

void requireOpen(const char* call) {
  if (session != Session::Open) reportViolation(std::string(call) + " called while no output is open");
}

// Reads every sample of the interleaved stereo block, so that a memory checker notices a buffer
// shorter than claimed; the callers ignore the sum.
int touchFrames(const short* samples, int frames) {
  int sum = 0;
  for (int i = 0; i < frames * 2; ++i) sum += samples[i];
  return sum;
}

int outOpen(int sampleRate, int channels, int bitsPerSample, int, int) {
  takeLock(bookLock);
  checkPlayThreadCall("Open");
  if (session != Session::Closed) reportViolation("Open called while an output is open");
  if (sampleRate != 44100 || channels != 2 || bitsPerSample != 16) {
    reportViolation("Open with a format other than 44100 Hz, 2 channels, 16 bits");
  }
  int result;
  // About one Open in five fails. The session is then left as it was, so a Close after the failure
  // is reported.
  if (nextRandom() % 5 == 0) {
    ++totals.failedOpens;
    result = -1;
  } else {
    ++totals.successfulOpens;
    session = Session::Open;
    sessionThread = currentThreadId();
    // A successful answer lies between 50 and 2049, never negative, which keeps it apart from the
    // -1 of a failure.
    result = int(50 + nextRandom() % 2000);
  }
  releaseLock(bookLock);
  return result;
}

void outClose() {
  takeLock(bookLock);
  checkPlayThreadCall("Close");
  if (session != Session::Open) reportViolation("Close without a successful Open");
  // Not Closed yet: until SAVSADeInit arrives, fakeHostOutputOpen still answers true and another
  // Open is a violation.
  session = Session::AwaitingDeInit;
  ++totals.closes;
  releaseLock(bookLock);
}

int outWrite(char* buffer, int length) {
  takeLock(bookLock);
  checkPlayThreadCall("Write");
  if (session == Session::AwaitingDeInit) reportViolation("Write after Close");
  else requireOpen("Write");
  if (length > kLargestWriteBytes) {
    reportViolation("Write of " + std::to_string(length) + " bytes, more than an output module takes at once");
  }
  // A frame is 4 bytes, two channels of 16 bits. The sign needs its own test because -4 % 4 is 0.
  if (length < 0 || length % 4 != 0) {
    reportViolation("Write of " + std::to_string(length) + " bytes, not whole frames");
  }
  if (length > lastCanWrite) {
    reportViolation("Write of " + std::to_string(length) + " bytes after CanWrite gave " +
                    std::to_string(lastCanWrite));
  }
  ++totals.writes;
  if (length > 0) {
    totals.bytesWritten += length;
    if (length > totals.largestWrite) totals.largestWrite = length;
  }
  releaseLock(bookLock);
  // A length already reported as out of range is not read. The samples are touched after the lock
  // is released, so other threads need not wait for it.
  if (length > 0 && length <= kLargestWriteBytes) {
    touchFrames(reinterpret_cast<short*>(buffer), length / 4);
    // Whole milliseconds, rounded down: 5292 bytes are 1323 frames, or 30 ms; 8192 bytes are 2048
    // frames, or 46 ms.
    outputTimeMs.fetch_add(length / 4 * 1000 / 44100);
  }
  return 0;
}

int outCanWrite() {
  // No room, less than a block, exactly one block (1323 frames of 4 bytes), a doubled block, and
  // plenty. While paused the answer is 0 and no random number is drawn.
  static const int answers[] = {0, 1000, 5292, 5292, 10584, 10584, 65536, 65536, 65536, 65536};
  int room = outputPaused ? 0 : answers[nextRandom() % 10];
  takeLock(bookLock);
  checkPlayThreadCall("CanWrite");
  requireOpen("CanWrite");
  lastCanWrite = room;
  releaseLock(bookLock);
  return room;
}

void outFlush(int timeMs) {
  takeLock(bookLock);
  checkPlayThreadCall("Flush");
  requireOpen("Flush");
  ++totals.flushes;
  releaseLock(bookLock);
  // Later writes add to this time. It is atomic because outGetOutputTime reads it without the
  // lock.
  outputTimeMs = timeMs;
}

// These four are passed straight through from host-thread entry points, whatever plays.
int outPause(int pause) { return outputPaused.exchange(pause ? 1 : 0); }
void outSetVolume(int) {}
void outSetPan(int) {}
int outGetOutputTime() { return outputTimeMs; }

int outIsPlaying() {
  reportViolation("the output's IsPlaying is never to be called");
  return 0;
}
int outGetWrittenTime() {
  reportViolation("the output's GetWrittenTime is never to be called");
  return 0;
}
void outNothing() {}
void outNoDialog(HWND) {}

// Filled by position, so the order must match Out_Module. Several entries share a signature
// (outClose and outNothing, for instance), and swapping those would still compile.
host::Out_Module fakeOutput = {0x10, outputDescription, 0, nullptr, nullptr, outNoDialog, outNoDialog,
                         outNothing, outNothing, outOpen, outClose, outWrite, outCanWrite,
                         outIsPlaying, outPause, outSetVolume, outSetPan, outFlush,
                         outGetOutputTime, outGetWrittenTime};

void hookSetInfo(int, int sampleRateKhz, int stereo, int) {
  takeLock(bookLock);
  checkPlayThreadCall("SetInfo");
  requireOpen("SetInfo");
  // This hook takes the rate in kHz, 44100 / 1000 rounded down; the visualisation hooks take it in
  // Hz.
  if (sampleRateKhz != 44 || stereo != 2) reportViolation("SetInfo with a format other than 44 kHz stereo");
  releaseLock(bookLock);
}

void hookVisualisationInit(int, int sampleRate) {
  takeLock(bookLock);
  checkPlayThreadCall("SAVSAInit");
  requireOpen("SAVSAInit");
  if (sampleRate != 44100) reportViolation("SAVSAInit with a rate other than 44100");
  releaseLock(bookLock);
}

void hookVisualisationDeInit() {
  takeLock(bookLock);
  checkPlayThreadCall("SAVSADeInit");
  if (session != Session::AwaitingDeInit) reportViolation("SAVSADeInit without a Close before it");
  // The only step back to Closed, taken even after a violation so that the next Open starts
  // afresh.
  session = Session::Closed;
  ++totals.visualisationDeInits;
  releaseLock(bookLock);
}

void hookVisualisationSetInfo(int sampleRate, int channels) {
  takeLock(bookLock);
  checkPlayThreadCall("VSASetInfo");
  requireOpen("VSASetInfo");
  if (channels != 2 || sampleRate != 44100) reportViolation("VSASetInfo with the arguments swapped or wrong");
  releaseLock(bookLock);
}

void checkBlockHook(const char* call, void* pcm, int channels, int bitsPerSample) {
  takeLock(bookLock);
  checkPlayThreadCall(call);
  requireOpen(call);
  if (!pcm || channels != 2 || bitsPerSample != 16) reportViolation(std::string(call) + " with a bad block");
  releaseLock(bookLock);
  // Reads a full block of 1323 frames whatever the caller claims, so pcm must hold at least 5292
  // bytes.
  if (pcm) touchFrames(static_cast<short*>(pcm), kBlockFrames);
}

void hookSpectrumData(void* pcm, int channels, int bitsPerSample, int) {
  checkBlockHook("SAAddPCMData", pcm, channels, bitsPerSample);
}

void hookWaveformData(void* pcm, int channels, int bitsPerSample, int) {
  checkBlockHook("VSAAddPCMData", pcm, channels, bitsPerSample);
}

int hookDspActive() {
  takeLock(bookLock);
  checkPlayThreadCall("dsp_isactive");
  releaseLock(bookLock);
  return int(nextRandom() % 2);
}

// Hands back the block unchanged, doubled (every frame twice, filling the whole buffer), halved,
// as real DSP plug-ins that stretch or shrink time do, or claims more frames than the buffer
// holds, which the module holds to the buffer's room.
int hookDspSamples(short* samples, int frames, int bitsPerSample, int channels, int sampleRate) {
  // Takes and releases bookLock itself, so the lock must not be held here.
  checkBlockHook("dsp_dosamples", samples, channels, bitsPerSample);
  if (frames != kBlockFrames || sampleRate != 44100) reportViolation("dsp_dosamples with a bad block");
  // Keeps the doubling below within its room: at most 1323 frames become 2646, or 10584 bytes,
  // which the buffer must hold.
  if (frames <= 0 || frames > kBlockFrames) return frames;
  switch (nextRandom() % 4) {
    case 0:
      return frames;
    case 3:
      return 1 << 20;
    case 1:
      // Runs from the last frame down because the copies of frame n land on 2n and 2n + 1. Going
      // upwards, frame 0 would overwrite frame 1 before it was read.
      for (int frame = frames - 1; frame >= 0; --frame) {
        for (int copy = 0; copy < 2; ++copy) {
          samples[(frame * 2 + copy) * 2] = samples[frame * 2];
          samples[(frame * 2 + copy) * 2 + 1] = samples[frame * 2 + 1];
        }
      }
      takeLock(bookLock);
      ++totals.dspBlocksDoubled;
      releaseLock(bookLock);
      return frames * 2;
    default:
      // The samples stay as they are and only the count shrinks: 1323 gives 661, so the rest of
      // the block is dropped.
      return frames / 2;
  }
}

int hookNeverCalledMode() {
  reportViolation("SAGetMode is never to be called");
  return 0;
}
int hookNeverCalledAdd(void*, int, int) {
  reportViolation("SAAdd is never to be called");
  return 0;
}
int hookNeverCalledVsaMode(int*, int*) {
  reportViolation("VSAGetMode is never to be called");
  return 0;
}
int hookNeverCalledVsaAdd(void*, int) {
  reportViolation("VSAAdd is never to be called");
  return 0;
}

}  // namespace

uint64_t nextRandom() {
  // The atomic addition gives concurrent callers different states without a lock, so this may be
  // called with bookLock held or not. The seed fixes the sequence, but thread timing decides who
  // gets which number.
  uint64_t z = randomState.fetch_add(0x9E3779B97F4A7C15ull) + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void installFakeHost(host::In_Module* module, uint64_t seed) {
  // A repeated call keeps the lock and reseeds the generator; totals, session and violations carry
  // over.
  if (!bookLock) bookLock = createLock();
  randomState = seed;
  module->hMainWindow = nullptr;
  module->SAVSAInit = hookVisualisationInit;
  module->SAVSADeInit = hookVisualisationDeInit;
  module->SAAddPCMData = hookSpectrumData;
  module->SAGetMode = hookNeverCalledMode;
  module->SAAdd = hookNeverCalledAdd;
  module->VSAAddPCMData = hookWaveformData;
  module->VSAGetMode = hookNeverCalledVsaMode;
  module->VSAAdd = hookNeverCalledVsaAdd;
  module->VSASetInfo = hookVisualisationSetInfo;
  module->dsp_isactive = hookDspActive;
  module->dsp_dosamples = hookDspSamples;
  module->SetInfo = hookSetInfo;
  module->outMod = &fakeOutput;
}

void setFakeHostQuiet(bool value) {
  takeLock(bookLock);
  quiet = value;
  releaseLock(bookLock);
}

bool fakeHostOutputOpen() {
  takeLock(bookLock);
  bool open = session != Session::Closed;
  releaseLock(bookLock);
  return open;
}

FakeHostTotals fakeHostTotals() {
  takeLock(bookLock);
  // Copied under the lock so that the figures belong to one moment.
  FakeHostTotals copy = totals;
  releaseLock(bookLock);
  return copy;
}

void reportViolation(const std::string& message) {
  // Takes no lock, since most callers already hold bookLock. fetch_add gives the count before this
  // one, so 0 to 15 are printed and later ones only counted.
  if (violations.fetch_add(1) < 16) {
    std::fprintf(stderr, "violation: %s\n", message.c_str());
  }
}

int violationCount() { return violations; }

void printViolationSummary() {
  if (violations > 16) std::fprintf(stderr, "... %d violations in all\n", int(violations));
}
