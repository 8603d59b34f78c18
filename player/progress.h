// What a render shows while it works: a progress bar on stderr when stderr is a terminal, and
// one summary line per file (title, length, seconds rendered, speed as × real time); for a
// render in several worker processes, one bar for all of them, counting the files done.
#pragma once
#include <cstdint>
#include <string>

namespace player {

class Progress {
 public:
  // The bar shows when drawBar is set and stderr is a terminal.
  Progress(const std::string& name, int64_t totalFrames, bool drawBar = true);
  // Redraws the bar, at most ten times a second.
  void update(int64_t framesDone);
  // Takes the bar off the terminal.
  void finish();
  void summary(const std::string& title, int lengthMs, const std::string& outputPath) const;

 private:
  double speed() const;

  std::string name_;
  int64_t totalFrames_;
  int64_t framesDone_ = 0;
  long long startUs_;
  long long lastDrawUs_ = 0;
  long long endUs_ = 0;
  bool drawing_;
  bool drawn_ = false;
};

class JobsProgress {
 public:
  // The bar shows when drawBar is set and stderr is a terminal.
  JobsProgress(size_t totalFiles, bool drawBar);
  // Redraws the bar, at most ten times a second.
  void update(size_t filesDone, int running);
  // Takes the bar off the terminal, so that other lines can be written; the next update draws
  // it again below them.
  void clear();

 private:
  size_t totalFiles_;
  long long startUs_;
  long long lastDrawUs_ = 0;
  bool drawing_;
  bool drawn_ = false;
};

}  // namespace player
