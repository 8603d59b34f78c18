// The model and the fast FM engine side by side (see the header). This is the one file that
// uses the fast engine.
#include "fast_engine_pair.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fm/fm_engine.h"
#include "fm/phase.h"

namespace fm_model {

namespace {

// Sizes the per-channel arrays; the OPM, with eight channels, needs them all, so a chip with more
// would have to raise this first.
constexpr int kMostChannels = 8;
constexpr int kKeptWrites = 24;

// The model's opn and opna both run on the engine's opna, so a pair made for either compares
// against the same engine chip.
fm::FmChip fastChip(FmChip chip) {
  switch (chip) {
    case FmChip::opn2: return fm::FmChip::opn2;
    case FmChip::opm: return fm::FmChip::opm;
    case FmChip::opna:
    case FmChip::opn: break;
  }
  return fm::FmChip::opna;
}

// What the fast engine gives for a channel heard alone on the left, from the model's value of
// the channel: the OPN2's 9-bit value goes through the ladder beside five silent slots.
int32_t aloneOnTheLeft(FmChip chip, int32_t value) {
  if (chip != FmChip::opn2) return value;
  // A slot adds 4 to a value of zero or more and takes 3 from a negative one, so a silent slot
  // counts 4. A silent channel gives 0 + 4 + 20 = 24, and -1 gives -1 - 3 + 20 = 16.
  return (value >= 0 ? value + 4 : value - 3) + 5 * 4;
}

struct LoggedWrite {
  uint64_t sample;  // the write acts from this sample on
  uint32_t address;
  uint8_t data;
};

// The names follow the numeric order of the envelope states. Both engines' enums are cast to int
// and compared as numbers, so they must number their states alike. A number out of range prints
// "?" instead of reading past the table.
const char* stateName(int state) {
  static const char* kNames[4] = {"attack", "decay", "sustain", "release"};
  return state >= 0 && state < 4 ? kNames[state] : "?";
}

// The common form both engines' operators are brought to before they are compared or printed.
struct OperatorState {
  uint32_t phase;
  int32_t level;
  int state;
  bool operator!=(const OperatorState& other) const {
    return phase != other.phase || level != other.level || state != other.state;
  }
};

OperatorState fastOperator(const fm::FmEngine& fast, int channel, int op) {
  const fm::FmOperator& o = fast.channel[channel].op[op];
  // The engine holds the phase higher up in its word; the shift brings it down to the model's
  // 20-bit phase, without which equal phases would compare as different.
  return {o.phase >> fm::kPhaseWordShift, o.level, int(o.state)};
}

OperatorState modelOperatorState(const FmModel& model, int channel, int op) {
  const OperatorView view = modelOperator(model, channel, op);
  return {view.phase, view.level, int(view.state)};
}

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
  // Text beyond 255 characters is cut off, its line end included, so long reports are joined from
  // several calls.
  char text[256];
  va_list arguments;
  va_start(arguments, pattern);
  std::vsnprintf(text, sizeof text, pattern, arguments);
  va_end(arguments);
  return text;
}

std::string describeOperator(const char* who, const OperatorState& s) {
  return format("%s phase %05X level %4d %-7s", who, s.phase, s.level, stateName(s.state));
}

}  // namespace

struct FastEnginePair::State {
  FmChip chip;
  int channels;
  std::unique_ptr<fm::FmEngine> fast = std::make_unique<fm::FmEngine>();
  FmModel model;
  uint64_t samples = 0;
  // A ring: write number i sits in slot i % kKeptWrites, and writeCount keeps growing past the
  // size.
  LoggedWrite writes[kKeptWrites];
  uint64_t writeCount = 0;
  int32_t loudest = 0;
  std::string mismatch;

  // Each channel's share of sample n of a run of `count` from these starting states: the fast
  // engine run again with every other channel muted (muting changes nothing the channels
  // compute), the model run again to sample n.
  void channelShares(const fm::FmEngine& fastStart, const FmModel& modelStart, int count, int n,
                     int32_t fastShare[kMostChannels], int32_t modelShare[kMostChannels]) const {
    std::vector<int32_t> stereo(2 * size_t(count));
    for (int c = 0; c < channels; ++c) {
      auto alone = std::make_unique<fm::FmEngine>(fastStart);
      // The model's channel values are taken before panning and channel enables, so the copy has
      // its upper channels enabled and channel c forced to the left, whatever the program had set.
      alone->sixChannels = true;
      for (int other = 0; other < channels; ++other) {
        alone->channel[other].leftOn = other == c;
        alone->channel[other].rightOn = false;
      }
      // The whole run is made in one call, as in the comparison that failed, though just the left
      // word of sample n is read.
      fm::fmGenerate(alone.get(), stereo.data(), count);
      fastShare[c] = stereo[2 * size_t(n)];
    }
    FmModel replay = modelStart;
    // Takes n + 1 steps, because the model keeps the channel values of its latest sample: for n =
    // 0 it must step once.
    for (int k = 0; k <= n; ++k) modelSample(&replay);
    for (int c = 0; c < channels; ++c) modelShare[c] = aloneOnTheLeft(chip, modelChannelValue(replay, c));
  }

  std::string lastWrites() const {
    std::string text = "last writes (sample: register = data):\n";
    // Lists the oldest kept write first: after 30 writes it starts at number 6 and ends at 29.
    const uint64_t first = writeCount > kKeptWrites ? writeCount - kKeptWrites : 0;
    for (uint64_t i = first; i < writeCount; ++i) {
      const LoggedWrite& w = writes[i % kKeptWrites];
      text += format("  %llu: %03X = %02X\n", static_cast<unsigned long long>(w.sample), w.address, w.data);
    }
    return text;
  }

  // The operators whose state differs after the run, and every operator of the channels named.
  std::string operators(const bool channelNamed[kMostChannels]) const {
    std::string text;
    for (int c = 0; c < channels; ++c) {
      for (int k = 0; k < 4; ++k) {
        const OperatorState f = fastOperator(*fast, c, k), m = modelOperatorState(model, c, k);
        if (f != m || channelNamed[c])
          text += format("  channel %d op%d: ", c + 1, k + 1) + describeOperator("fast", f) + " | " +
                  describeOperator("model", m) + (f != m ? "  <- differs" : "") + "\n";
      }
    }
    return text;
  }
};

// Both sides are reset as the same chip before any write, so they start from matching states.
FastEnginePair::FastEnginePair(FmChip chip) : state_(std::make_unique<State>()) {
  state_->chip = chip;
  state_->channels = modelChannels(chip);
  fm::fmReset(state_->fast.get(), fastChip(chip));
  modelReset(&state_->model, chip);
}

// Defined here, where State is complete, as the unique_ptr in the header needs to destroy it.
FastEnginePair::~FastEnginePair() = default;

FmChip FastEnginePair::chip() const { return state_->chip; }

void FastEnginePair::write(uint32_t address, uint8_t data) {
  fm::fmWrite(state_->fast.get(), address, data);
  // The engine takes the address whole and the model takes it split: 0x128 becomes bank 1,
  // register 0x28.
  modelWrite(&state_->model, address >> 8, address & 0xFF, data);
  state_->writes[state_->writeCount++ % kKeptWrites] = {state_->samples, address, data};
}

bool FastEnginePair::generate(int count) {
  State& s = *state_;
  // Both starting states are copied before anything runs, since a difference is traced to its
  // channels by running the same samples again.
  const fm::FmEngine fastStart = *s.fast;
  const FmModel modelStart = s.model;
  std::vector<int32_t> fastOut(2 * size_t(count));
  fm::fmGenerate(s.fast.get(), fastOut.data(), count);
  int differing = -1;
  ModelSample first{};
  for (int n = 0; n < count; ++n) {
    const ModelSample sample = modelSample(&s.model);
    for (int side = 0; side < 2; ++side) {
      if (std::abs(sample.sum[side]) > s.loudest) s.loudest = std::abs(sample.sum[side]);
    }
    // Just the first difference is kept, but the loop goes on: the model has to reach the end of
    // the run before its operators can be compared with the engine's.
    if (differing < 0 && (fastOut[2 * n] != sample.sum[0] || fastOut[2 * n + 1] != sample.sum[1])) {
      differing = n;
      first = sample;
    }
  }
  bool channelNamed[kMostChannels] = {};
  bool statesDiffer = false;
  for (int c = 0; c < s.channels; ++c) {
    // Operators are compared even when every sample agreed, which catches a drift that has not yet
    // reached the output.
    for (int k = 0; k < 4; ++k) statesDiffer |= fastOperator(*s.fast, c, k) != modelOperatorState(s.model, c, k);
  }
  const uint64_t start = s.samples;
  s.samples += uint64_t(count);
  if (differing < 0 && !statesDiffer) return true;

  if (differing >= 0) {
    s.mismatch = format("FM model and fast engine differ at sample %llu (sample %d of a run of %d): left fast %d model %d, right fast %d model %d\n",
                        static_cast<unsigned long long>(start + uint64_t(differing)), differing, count,
                        fastOut[2 * size_t(differing)], first.sum[0], fastOut[2 * size_t(differing) + 1],
                        first.sum[1]);
    int32_t fastShare[kMostChannels], modelShare[kMostChannels];
    s.channelShares(fastStart, modelStart, count, differing, fastShare, modelShare);
    for (int c = 0; c < s.channels; ++c) {
      if (fastShare[c] == modelShare[c]) continue;
      // A channel named here has all four operators listed below, including those that agree at
      // the end of the run.
      channelNamed[c] = true;
      s.mismatch += format("channel %d: fast %d, model %d\n", c + 1, fastShare[c], modelShare[c]);
    }
  } else {
    s.mismatch = format("FM model and fast engine agree on every sample up to %llu but their operators differ after a run of %d\n",
                        static_cast<unsigned long long>(s.samples), count);
  }
  s.mismatch += format("operators after the run (to sample %llu):\n", static_cast<unsigned long long>(s.samples));
  s.mismatch += s.operators(channelNamed);
  s.mismatch += s.lastWrites();
  return false;
}

uint64_t FastEnginePair::samples() const { return state_->samples; }
// Empty until a run fails; a later run that agrees leaves the text as it was.
const std::string& FastEnginePair::mismatch() const { return state_->mismatch; }
int32_t FastEnginePair::loudest() const { return state_->loudest; }

}  // namespace fm_model
