// A recording stand-in for the media player: hooks, a main window and an output module that log
// every call (and every message posted to the window) with its arguments, a finite output buffer, and gates that hold the play thread inside a
// chosen call until the test lets it go. Tests wait on the log through its own condition
// variable, never by sleeping.
#pragma once
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "host/host_interface.h"

struct HostCall {
  std::string name;
  std::vector<int> arguments;
  bool stopPending;  // the stop bit was set when the call began
  bool operator==(const HostCall& other) const {
    return name == other.name && arguments == other.arguments;
  }
};
std::ostream& operator<<(std::ostream& out, const HostCall& call);
HostCall call(const std::string& name, std::vector<int> arguments = {});

class RecordingHost {
 public:
  // Fills the host members of `module` with this host's hooks and output module and clears the
  // log; the output takes `room` bytes before it is full.
  void attach(host::In_Module& module, int room);

  // What the hooks answer.
  void setOpenResult(int maxLatencyMs);
  void setDsp(bool active, int framesOut);
  void setOutputTime(int ms);
  // Room the output takes from now on (CanWrite); every Write uses some up.
  void setRoom(int bytes);
  // What IsPlaying answers: 1 (at first) while the output still plays what it was given.
  void setPlaying(int playing);
  // Calls named `name` block until release(): the play thread is held there.
  void holdIn(const std::string& name);
  void release();

  // The bytes written since the last Flush (or since attach): what the output will play from
  // the time it was flushed to.
  std::vector<char> writtenSinceFlush() const;
  // Waits (at most 20 s) until `bytes` have been written since the last Flush; false on time-out.
  bool waitForWritten(size_t bytes) const;

  std::vector<HostCall> calls() const;
  std::vector<HostCall> callsNamed(const std::string& name) const;
  // Waits (at most 20 s) until `count` calls named `name` have been made; false on time-out.
  bool waitForCalls(const std::string& name, size_t count = 1) const;
  // Waits until a call named `name` is being held by holdIn.
  bool waitUntilHeld(const std::string& name) const;

  // Entered by the hooks.
  void record(const std::string& name, std::vector<int> arguments);
  void keepWritten(const char* data, int length);
  void flushWritten();
  int openResult() const;
  bool dspActive() const;
  int dspFrames() const;
  int room() const;
  void useRoom(int bytes);
  int outputTime() const;
  int playing() const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<HostCall> calls_;
  std::vector<char> written_;
  int openResult_ = 100;
  bool dspActive_ = false;
  int dspFrames_ = 0;
  int room_ = 0;
  int outputTime_ = 0;
  int playing_ = 1;
  std::string held_;
  bool holding_ = false;
};

extern RecordingHost recordingHost;
