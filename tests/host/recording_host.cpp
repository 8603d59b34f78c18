// The recording host's hooks, output module and log.
#include "recording_host.h"

#include <chrono>

#include "host/playback.h"
#include "platform/win32.h"

using namespace host;

// Turns calls made through the module's function pointers into log entries and canned answers.
// Those pointers carry no context, so the free functions below reach their state through this one
// global object. attach() plugs them into a module and resets the state; after that, a hook
// typically logs itself through record(), which may hold it, and then reads its answer. The play
// thread and the test share the log, the answers and the hold under mutex_, and changed_ wakes the
// waiting side.
RecordingHost recordingHost;

std::ostream& operator<<(std::ostream& out, const HostCall& call) {
  out << call.name << "(";
  for (size_t i = 0; i < call.arguments.size(); ++i) out << (i ? ", " : "") << call.arguments[i];
  return out << ")";
}

// Builds an expected entry for comparisons. stopPending can be false here because operator== looks
// at name and arguments alone.
HostCall call(const std::string& name, std::vector<int> arguments) {
  return {name, std::move(arguments), false};
}

namespace {

// Bounds the test-side waits, so a call that does not come makes a wait return false instead of
// hanging the run.
constexpr auto kLongestWait = std::chrono::seconds(20);

void setInfo(int bitrate, int rateKhz, int stereo, int synched) {
  recordingHost.record("SetInfo", {bitrate, rateKhz, stereo, synched});
}
void saVsaInit(int maxLatency, int rate) { recordingHost.record("SAVSAInit", {maxLatency, rate}); }
void saVsaDeInit() { recordingHost.record("SAVSADeInit", {}); }
// The priority the play thread runs at is logged with its first hook call of every block.
void saAddPcmData(void*, int channels, int bits, int timestamp) {
  recordingHost.record("SAAddPCMData",
                       {channels, bits, timestamp, GetThreadPriority(GetCurrentThread())});
}
int saGetMode() {
  recordingHost.record("SAGetMode", {});
  return 0;
}
int saAdd(void*, int, int) {
  recordingHost.record("SAAdd", {});
  return 0;
}
void vsaAddPcmData(void*, int channels, int bits, int timestamp) {
  recordingHost.record("VSAAddPCMData", {channels, bits, timestamp});
}
int vsaGetMode(int*, int*) {
  recordingHost.record("VSAGetMode", {});
  return 0;
}
int vsaAdd(void*, int) {
  recordingHost.record("VSAAdd", {});
  return 0;
}
void vsaSetInfo(int rate, int channels) { recordingHost.record("VSASetInfo", {rate, channels}); }
int dspIsActive() {
  recordingHost.record("dsp_isactive", {});
  return recordingHost.dspActive();
}
// Leaves the samples untouched and answers the frame count given to setDsp(), whatever count came
// in.
int dspDoSamples(short*, int frames, int bits, int channels, int rate) {
  recordingHost.record("dsp_dosamples", {frames, bits, channels, rate});
  return recordingHost.dspFrames();
}

void outConfig(HWND) { recordingHost.record("out.Config", {}); }
void outAbout(HWND) { recordingHost.record("out.About", {}); }
void outInit() { recordingHost.record("out.Init", {}); }
void outQuit() { recordingHost.record("out.Quit", {}); }
int outOpen(int rate, int channels, int bits, int bufferMs, int preBufferMs) {
  recordingHost.record("Open", {rate, channels, bits, bufferMs, preBufferMs});
  return recordingHost.openResult();
}
void outClose() { recordingHost.record("Close", {}); }
int outWrite(char* data, int length) {
  // Stored before the call is logged, so a test that has seen this Write in the log also finds its
  // bytes in writtenSinceFlush().
  recordingHost.keepWritten(data, length);
  recordingHost.record("Write", {length});
  // Comes after record(), so while a Write is held its bytes are already kept but the room is not
  // yet reduced.
  recordingHost.useRoom(length);
  return 0;
}
int outCanWrite() {
  recordingHost.record("CanWrite", {});
  // Read once record() has returned, so room set while the call was held is what the caller gets.
  return recordingHost.room();
}
int outIsPlaying() {
  recordingHost.record("IsPlaying", {});
  return recordingHost.playing();
}
int outPause(int pause) {
  recordingHost.record("out.Pause", {pause});
  return 0;
}
void outSetVolume(int volume) { recordingHost.record("out.SetVolume", {volume}); }
void outSetPan(int pan) { recordingHost.record("out.SetPan", {pan}); }
void outFlush(int timeMs) {
  // Drops the kept bytes but gives no room back; a test that wants more room after a flush calls
  // setRoom().
  recordingHost.flushWritten();
  recordingHost.record("Flush", {timeMs});
}
int outGetOutputTime() {
  recordingHost.record("out.GetOutputTime", {});
  return recordingHost.outputTime();
}
int outGetWrittenTime() {
  recordingHost.record("GetWrittenTime", {});
  return 0;
}

// Initialised by position, so the entries must stay in the order in which Out_Module declares its
// members.
Out_Module outputModule = {
    0x10,       const_cast<char*>("recording output"), 1, nullptr, nullptr,
    outConfig,  outAbout,    outInit,     outQuit,     outOpen,
    outClose,   outWrite,    outCanWrite, outIsPlaying, outPause,
    outSetVolume, outSetPan, outFlush,    outGetOutputTime, outGetWrittenTime,
};

// The host's main window: every message posted to it is logged.
BOOL postToWindow(NativeWindow*, UINT message, WPARAM wParam, LPARAM lParam) {
  recordingHost.record("PostMessage", {int(message), int(wParam), int(lParam)});
  return 1;
}
NativeWindow mainWindow = {postToWindow};

}  // namespace

// Call it while no thread is using the module: the pointers are set without the lock, and clearing
// held_ here wakes no held call.
void RecordingHost::attach(In_Module& module, int room) {
  module.hMainWindow = &mainWindow;
  module.SAVSAInit = saVsaInit;
  module.SAVSADeInit = saVsaDeInit;
  module.SAAddPCMData = saAddPcmData;
  module.SAGetMode = saGetMode;
  module.SAAdd = saAdd;
  module.VSAAddPCMData = vsaAddPcmData;
  module.VSAGetMode = vsaGetMode;
  module.VSAAdd = vsaAdd;
  module.VSASetInfo = vsaSetInfo;
  module.dsp_isactive = dspIsActive;
  module.dsp_dosamples = dspDoSamples;
  module.SetInfo = setInfo;
  module.outMod = &outputModule;
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
  written_.clear();
  openResult_ = 100;
  dspActive_ = false;
  dspFrames_ = 0;
  room_ = room;
  outputTime_ = 0;
  playing_ = 1;
  held_.clear();
  holding_ = false;
}

void RecordingHost::setOpenResult(int maxLatencyMs) {
  std::lock_guard<std::mutex> lock(mutex_);
  openResult_ = maxLatencyMs;
}

void RecordingHost::setDsp(bool active, int framesOut) {
  std::lock_guard<std::mutex> lock(mutex_);
  dspActive_ = active;
  dspFrames_ = framesOut;
}

void RecordingHost::setOutputTime(int ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  outputTime_ = ms;
}

void RecordingHost::setPlaying(int playing) {
  std::lock_guard<std::mutex> lock(mutex_);
  playing_ = playing;
}

int RecordingHost::playing() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return playing_;
}

void RecordingHost::setRoom(int bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  room_ = bytes;
}

void RecordingHost::holdIn(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  held_ = name;
}

void RecordingHost::release() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    held_.clear();
  }
  // The name is cleared under the lock, so the held thread cannot miss the change, and the notice
  // goes out after unlocking so that it can take the mutex at once.
  changed_.notify_all();
}

std::vector<HostCall> RecordingHost::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

// Takes no lock itself, because calls() does and the mutex is not recursive. It filters a copy, so
// the log may grow meanwhile.
std::vector<HostCall> RecordingHost::callsNamed(const std::string& name) const {
  std::vector<HostCall> chosen;
  for (const HostCall& c : calls()) {
    if (c.name == name) chosen.push_back(c);
  }
  return chosen;
}

// Counts over the whole log since attach(), earlier calls included: with one PostMessage logged, a
// count of 2 waits for one more.
bool RecordingHost::waitForCalls(const std::string& name, size_t count) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, kLongestWait, [&] {
    size_t seen = 0;
    for (const HostCall& c : calls_) seen += c.name == name;
    return seen >= count;
  });
}

bool RecordingHost::waitUntilHeld(const std::string& name) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // Both parts are needed: after release() holding_ stays true until the held thread wakes, but
  // held_ no longer matches.
  return changed_.wait_for(lock, kLongestWait, [&] { return holding_ && held_ == name; });
}

void RecordingHost::record(const std::string& name, std::vector<int> arguments) {
  std::unique_lock<std::mutex> lock(mutex_);
  const bool stopPending = (requestFlags.load() & kStopRequest) != 0;
  // Logged before any hold, so a held call already counts in calls() and waitForCalls().
  calls_.push_back({name, std::move(arguments), stopPending});
  if (held_ == name) {
    holding_ = true;
    // Wakes waitUntilHeld() before this thread goes to sleep; the notice at the end comes only
    // after the hold is over.
    changed_.notify_all();
    // Waiting gives up the mutex, so the test can read the log and change answers meanwhile. There
    // is no time limit: a test that holds a call must release it before waiting for that thread to
    // finish.
    changed_.wait(lock, [&] { return held_ != name; });
    holding_ = false;
  }
  changed_.notify_all();
}

int RecordingHost::openResult() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return openResult_;
}
bool RecordingHost::dspActive() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dspActive_;
}
int RecordingHost::dspFrames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dspFrames_;
}
int RecordingHost::room() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return room_;
}
// Room of 4000 becomes 2500 after a Write of 1500. Nothing stops it at zero if a Write exceeds
// what CanWrite answered.
void RecordingHost::useRoom(int bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  room_ -= bytes;
}
int RecordingHost::outputTime() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return outputTime_;
}

void RecordingHost::keepWritten(const char* data, int length) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Copies the bytes, so the caller may reuse its buffer once Write returns.
  written_.insert(written_.end(), data, data + length);
  changed_.notify_all();
}

void RecordingHost::flushWritten() {
  std::lock_guard<std::mutex> lock(mutex_);
  written_.clear();
}

std::vector<char> RecordingHost::writtenSinceFlush() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return written_;
}

// A flush starts the count again: after 5000 bytes, a flush and 3000 more, a wait for 4000 goes
// on.
bool RecordingHost::waitForWritten(size_t bytes) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, kLongestWait, [&] { return written_.size() >= bytes; });
}
