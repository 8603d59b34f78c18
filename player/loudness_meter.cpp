// The loudness meter on libebur128.
#include "player/loudness_meter.h"

#include <ebur128.h>

#include <cmath>

#include "dsp/output_rate.h"

namespace player {

namespace {

constexpr unsigned kChannels = 2;

ebur128_state* meterState(void* state) { return static_cast<ebur128_state*>(state); }

// The larger of the two channels' peaks, from `peak` (ebur128_sample_peak or ebur128_true_peak).
double channelsPeak(ebur128_state* state, int (*peak)(ebur128_state*, unsigned, double*)) {
  // Starting from 0 means a channel whose peak cannot be read adds nothing; if neither can be read
  // the result is 0, which decibels() turns into -infinity.
  double largest = 0;
  for (unsigned channel = 0; channel < kChannels; ++channel) {
    double value = 0;
    if (peak(state, channel, &value) == EBUR128_SUCCESS && value > largest) largest = value;
  }
  return largest;
}

}  // namespace

bool LoudnessMeter::available() { return true; }

LoudnessMeter::LoudnessMeter(bool range, bool truePeak) : range_(range), truePeak_(truePeak) {
  // libebur128 fixes what it can measure when the state is made, so the range and true peak have
  // to be asked for here; result() tests the same two flags before it reads them.
  int mode = EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK;
  if (range) mode |= EBUR128_MODE_LRA;
  if (truePeak) mode |= EBUR128_MODE_TRUE_PEAK;
  state_ = ebur128_init(kChannels, dsp::kOutputRateHz, mode);
}

LoudnessMeter::~LoudnessMeter() {
  // ebur128_destroy takes the address of a typed pointer and nulls it, hence the local copy of the
  // void* member.
  ebur128_state* state = meterState(state_);
  if (state != nullptr) ebur128_destroy(&state);
}

void LoudnessMeter::add(const int16_t* samples, size_t frames) {
  if (state_ != nullptr && frames > 0)
    ebur128_add_frames_short(meterState(state_), samples, frames);
}

Loudness LoudnessMeter::result() const {
  Loudness loudness;
  ebur128_state* state = meterState(state_);
  // Without a state the defaults stand: -infinity for the loudness and 0 for the rest, which
  // isSilence() takes for silence. Callers tell the two apart with ready().
  if (state == nullptr) return loudness;
  // A failed query may leave the value unset, so it is put back to what silence gives.
  if (ebur128_loudness_global(state, &loudness.integratedLufs) != EBUR128_SUCCESS)
    loudness.integratedLufs = -HUGE_VAL;
  if (range_ && ebur128_loudness_range(state, &loudness.rangeLu) != EBUR128_SUCCESS)
    loudness.rangeLu = 0;
  loudness.samplePeak = channelsPeak(state, ebur128_sample_peak);
  if (truePeak_) loudness.truePeak = channelsPeak(state, ebur128_true_peak);
  return loudness;
}

}  // namespace player
