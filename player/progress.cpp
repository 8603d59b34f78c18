// Drawing of the render's progress bar and summary line.
#include "player/progress.h"

#include <cstdio>

#include "dsp/output_rate.h"
#include "player/system.h"
#include "player/text.h"

namespace player {

namespace {

// A double, so that dividing whole frame counts by it keeps the fraction of a second.
constexpr double kFramesPerSecond = dsp::kOutputRateHz;
constexpr int kBarWidth = 30;
constexpr long long kRedrawUs = 100000;

}  // namespace

Progress::Progress(const std::string& name, int64_t totalFrames, bool drawBar)
    : name_(name),
      totalFrames_(totalFrames),
      startUs_(monotonicMicroseconds()),
      drawing_(drawBar && stderrIsTerminal()) {}

// The count is stored before any early return, because speed() and summary() need it even when no
// bar is drawn.
void Progress::update(int64_t framesDone) {
  framesDone_ = framesDone;
  if (!drawing_) return;
  long long now = monotonicMicroseconds();
  // The first call draws at once; later ones wait until 100000 microseconds have passed, at most
  // about ten draws a second.
  if (drawn_ && now - lastDrawUs_ < kRedrawUs) return;
  lastDrawUs_ = now;
  drawn_ = true;
  int filled =
      totalFrames_ > 0 ? static_cast<int>(framesDone * kBarWidth / totalFrames_) : kBarWidth;
  std::string bar(static_cast<size_t>(filled), '#');
  // Pads the bar to 30 characters, or cuts it there if more frames were done than expected. Half
  // the frames give 15 '#' and 15 '-'.
  bar.resize(kBarWidth, '-');
  // The carriage return overwrites the previous line, and the closing escape erases what a longer
  // one left behind.
  std::fprintf(stderr, "\r%s [%s] %.1f/%.1f s  %.1fx real time\033[K", name_.c_str(), bar.c_str(),
               framesDone / kFramesPerSecond, totalFrames_ / kFramesPerSecond, speed());
  std::fflush(stderr);
}

// Fixes the end time, so that the speed in a later summary() no longer sinks as time passes.
void Progress::finish() {
  endUs_ = monotonicMicroseconds();
  if (drawn_) std::fprintf(stderr, "\r\033[K");
  drawn_ = false;
}

void Progress::summary(const std::string& title, int lengthMs,
                       const std::string& outputPath) const {
  std::fprintf(stderr, "%s: \"%s\", length %s (%d ms), rendered %.3f s at %.1fx real time -> %s\n",
               name_.c_str(), title.c_str(), formatLength(lengthMs).c_str(), lengthMs,
               framesDone_ / kFramesPerSecond, speed(), outputPath.c_str());
}

double Progress::speed() const {
  // Zero means finish() has not run yet, so the time up to now counts.
  long long end = endUs_ != 0 ? endUs_ : monotonicMicroseconds();
  double seconds = (end - startUs_) / 1e6;
  // Ten seconds of sound rendered in two give 5.0; with no measurable time elapsed the result is 0
  // instead of a division by zero.
  return seconds > 0 ? framesDone_ / kFramesPerSecond / seconds : 0.0;
}

JobsProgress::JobsProgress(size_t totalFiles, bool drawBar)
    : totalFiles_(totalFiles),
      startUs_(monotonicMicroseconds()),
      drawing_(drawBar && stderrIsTerminal()) {}

void JobsProgress::update(size_t filesDone, int running) {
  if (!drawing_) return;
  long long now = monotonicMicroseconds();
  if (drawn_ && now - lastDrawUs_ < kRedrawUs) return;
  lastDrawUs_ = now;
  drawn_ = true;
  // Whole division rounds down: 5 of 8 files give 150 / 8 = 18 marks.
  int filled = totalFiles_ > 0 ? static_cast<int>(filesDone * kBarWidth / totalFiles_) : kBarWidth;
  std::string bar(static_cast<size_t>(filled), '#');
  bar.resize(kBarWidth, '-');
  std::fprintf(stderr, "\r[%s] %zu of %zu files, %d rendering, %.1f s\033[K", bar.c_str(),
               filesDone, totalFiles_, running, (now - startUs_) / 1e6);
  std::fflush(stderr);
}

// Resetting `drawn_` lets the next update() redraw immediately, so the bar returns without waiting
// out the interval.
void JobsProgress::clear() {
  if (drawn_) std::fprintf(stderr, "\r\033[K");
  drawn_ = false;
}

}  // namespace player
