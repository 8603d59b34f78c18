// ombrix play: each file played to the sound device through the module, with a status line and
// keys: space pause/resume, left/right seek 5 s, n next file, q quit. The next file follows
// when the module reports that the song has ended. Keys come from the
// terminal in raw mode, or from whatever stdin is when it is not a terminal.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "player/audio_output.h"
#include "player/commands.h"
#include "player/interrupt.h"
#include "player/module_host.h"
#include "player/song_file.h"
#include "player/system.h"
#include "player/text.h"

namespace player {

namespace {

constexpr int kSeekStepMs = 5000;
constexpr int kPollMs = 50;

enum class Key { none, pause, back, forward, next, quit };

// The terminal in raw mode for as long as the command plays: keys arrive one at a time and
// are not echoed.
class RawTerminal {
 public:
  RawTerminal() : active_(isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0) {
    if (!active_) return;
    termios raw = saved_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  ~RawTerminal() {
    if (active_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }

 private:
  termios saved_{};
  bool active_;
};

// Reads keys from stdin, telling the arrow keys' escape sequences apart.
class KeyReader {
 public:
  // Waits up to timeoutMs for a key.
  Key next(int timeoutMs) {
    int c = take(timeoutMs);
    if (c == 0x1B && take(kPollMs) == '[') {
      int arrow = take(kPollMs);
      if (arrow == 'C') return Key::forward;
      if (arrow == 'D') return Key::back;
      return Key::none;
    }
    switch (c) {
      case ' ':
        return Key::pause;
      case 'n':
      case 'N':
        return Key::next;
      case 'q':
      case 'Q':
        return Key::quit;
      default:
        return Key::none;
    }
  }

 private:
  // The next byte of input, or -1 when none came within timeoutMs. At the end of an input that
  // is not a terminal it only waits: the songs play on without keys.
  int take(int timeoutMs) {
    if (bytes_.empty()) fill(timeoutMs);
    if (bytes_.empty()) return -1;
    int c = bytes_.front();
    bytes_.pop_front();
    return c;
  }
  void fill(int timeoutMs) {
    if (ended_) {
      sleepMilliseconds(timeoutMs);
      return;
    }
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, timeoutMs) <= 0) return;
    unsigned char buffer[64];
    ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got == 0 && !isatty(STDIN_FILENO)) ended_ = true;
    for (ssize_t i = 0; i < got; ++i) bytes_.push_back(buffer[i]);
  }

  std::deque<int> bytes_;
  bool ended_ = false;
};

// With -q it shows nothing.
class StatusLine {
 public:
  explicit StatusLine(bool quiet) : quiet_(quiet), live_(!quiet && stderrIsTerminal()) {}
  void show(const std::string& title, int timeMs, int lengthMs, bool paused, bool event) {
    if (quiet_ || (!live_ && !event)) return;
    std::fprintf(stderr, "%s%s  %s / %s%s%s", live_ ? "\r" : "", title.c_str(),
                 formatLength(timeMs).c_str(), formatLength(lengthMs).c_str(),
                 paused ? "  [paused]" : "", live_ ? "\033[K" : "\n");
    std::fflush(stderr);
  }
  void end() {
    if (live_) std::fputs("\n", stderr);
  }

 private:
  bool quiet_;
  bool live_;
};

enum class AfterSong { next, quit };

// A song is over when the module reports its end; an endless one (--loops 0, --strict) once
// the output has played its length, or at once when it has none and does not loop.
AfterSong playSong(ModuleHost& host, const std::string& file, const std::string& title,
                   int lengthMs, bool loops, bool songsEnd, bool quiet, KeyReader& keys) {
  host::In_Module& module = host.record();
  StatusLine status(quiet);
  bool paused = false;
  host.songsEnded();
  module.Play(file.c_str());
  status.show(title, 0, lengthMs, paused, true);
  AfterSong after = AfterSong::next;
  for (;;) {
    if (interruptRequested()) {
      after = AfterSong::quit;
      break;
    }
    int now = module.GetOutputTime();
    bool songOver = songsEnd ? host.songsEnded() > 0 : lengthMs > 0 ? now >= lengthMs : !loops;
    if (songOver) break;
    Key key = keys.next(kPollMs);
    bool event = key != Key::none;
    if (key == Key::quit) {
      after = AfterSong::quit;
      break;
    }
    if (key == Key::next) break;
    if (key == Key::pause) {
      paused = !paused;
      if (paused)
        module.Pause();
      else
        module.UnPause();
    } else if (key == Key::forward) {
      module.SetOutputTime(now + kSeekStepMs);
    } else if (key == Key::back) {
      module.SetOutputTime(now > kSeekStepMs ? now - kSeekStepMs : 0);
    }
    status.show(title, module.GetOutputTime(), lengthMs, paused, event);
  }
  module.Stop();
  status.end();
  return after;
}

}  // namespace

int runPlay(ModuleHost& host, const PlayerOptions& options) {
  std::string driver = options.audioDriver;
  const char* fromEnvironment = std::getenv("AO_DRIVER");
  if (driver.empty() && fromEnvironment != nullptr) driver = fromEnvironment;
  std::string error;
  if (!openAudioDevice(driver, error)) {
    std::fprintf(stderr, "ombrix: cannot play: %s\n", error.c_str());
    return 1;
  }
  host.initialise(audioOutputModule());
  int status = 0;
  {
    RawTerminal terminal;
    KeyReader keys;
    for (const std::string& file : options.files) {
      QueriedSong song;
      if (!querySong(options, file, song)) {
        status = 1;
        continue;
      }
      if (playSong(host, file, ansiToUtf8(song.title), song.lengthMs, song.facts.loops,
                   song::songsEnd(options.ending), options.quiet, keys) == AfterSong::quit)
        break;
    }
  }
  closeAudioDevice();
  return status;
}

}  // namespace player
