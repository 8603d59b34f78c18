// The song as the chip hears it. Tick 0 sets every register the song relies on and fills the
// ADPCM-B memory with the sample; the loop tick sets the channels up again as they stood there
// the first time, so that every pass of the loop starts alike. Notes key on at the start of
// their step and off one tick before the next event on their channel, so that the chip always
// sees a key-off between two notes.
#include "song_composer.h"

#include <algorithm>

#include "adpcmb_encoder.h"
#include "pitch.h"
#include "pluck_synth.h"
#include "s98_log.h"
#include "score_parser.h"

namespace compose {

namespace {

// Flattens the arrangement into one row of steps per channel, then turns the rows into chip
// register writes stamped with ticks. One run prepares the sample, writes the set-up and then
// walks the channels one after another, so writes reach the log channel by channel and not in time
// order. The set-up is written ahead of the notes, so that on a shared tick its calls come first.
// An error returns false with its text in the caller's string, and the image is assigned only
// after every channel has succeeded.
constexpr uint32_t kAdpcmUnitBytes = 32;          // one address unit with x8 memory
constexpr uint32_t kAdpcmMemoryBytes = 256 * 1024;
// The chip keeps operator 3 before operator 2, so the middle offsets are swapped: op2's total
// level on the first channel is at 0x48, not 0x44.
constexpr int kOperatorSlot[4] = {0x0, 0x8, 0x4, 0xC};  // op1..op4 register offsets
const char* const kNoteNames[12] = {"c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b"};

// `op` counts from 0. Algorithm 4 has mask 0xA, binary 1010, so operators 2 and 4 are carriers.
// `alg` must be 0 to 7.
bool isCarrier(int alg, int op) {
  static const uint8_t kCarriers[8] = {0x8, 0x8, 0x8, 0x8, 0xA, 0xE, 0xE, 0xF};  // bit n: op n+1
  return (kCarriers[alg] >> op) & 1;
}

// The pan sits in the top two bits of the FM, rhythm and ADPCM-B registers alike, so callers can
// OR their other fields below it.
uint8_t panBits(Pan pan) {
  switch (pan) {
    case Pan::Left: return 0x80;
    case Pan::Right: return 0x40;
    case Pan::Center: break;
  }
  return 0xC0;
}

// The inverse of parseNoteName, always with sharps: 61 gives 61 % 12 = 1 and 61 / 12 - 1 = 4, so
// "c#4". The note must not be negative.
std::string noteName(int note) { return kNoteNames[note % 12] + std::to_string(note / 12 - 1); }

// A channel's steps over the whole arrangement, and where each came from for messages.
struct Timeline {
  std::array<std::vector<Step>, kChannelCount> steps;
  // The first number indexes score.sections, not the arrangement, so a section played twice
  // reports the same place both times.
  std::vector<std::pair<int, int>> origin;  // (section, step in section) of every step
  int loopStep = -1;
  int length = 0;
};

Timeline flatten(const Score& score) {
  Timeline line;
  for (size_t entry = 0; entry < score.arrangement.size(); ++entry) {
    if (static_cast<int>(entry) == score.loopEntry) line.loopStep = line.length;
    const Section& section = score.sections[score.arrangement[entry]];
    for (int id = 0; id < kChannelCount; ++id) {
      const std::vector<Step>& source = section.lines[id];
      // A channel the section leaves out is padded with default steps, so that one step number
      // means the same moment on all channels. A line that is present must hold exactly
      // section.length steps, or its channel drifts against the others.
      if (source.empty()) line.steps[id].resize(line.steps[id].size() + section.length);
      else line.steps[id].insert(line.steps[id].end(), source.begin(), source.end());
    }
    for (int i = 0; i < section.length; ++i) line.origin.emplace_back(score.arrangement[entry], i);
    line.length += section.length;
  }
  return line;
}

class Composer {
 public:
  // 6000 is the number of 10 ms ticks in a minute. The division drops the fraction: tempo 120 with
  // 4 steps a beat gives 6000 / 480 = 12.5, stored as 12. Tempo and steps per beat must not be
  // zero.
  Composer(const Score& score, std::string* error)
      : score_(score), error_(error), ticksPerStep_(6000 / (score.tempo * score.stepsPerBeat)) {}

  bool run(std::vector<uint8_t>* image) {
    timeline_ = flatten(score_);
    // With a single tick a step, the key-off one tick before the next step would fall on the
    // key-on itself.
    if (ticksPerStep_ < 2) return fail("the tempo leaves less than two ticks a step");
    if (!prepareSample()) return false;
    writeSetUp(0, initialPatches());
    // The sample is loaded only here, not at the loop tick, because the memory keeps its contents
    // from one pass to the next.
    writeAdpcmMemory(0);
    if (timeline_.loopStep >= 0) {
      uint32_t loopTick = tickOf(timeline_.loopStep);
      writeSetUp(loopTick, patchesAt(timeline_.loopStep));
      log_.setLoop(loopTick);
    }
    for (int ch = 0; ch < kFmChannels; ++ch)
      if (!playFm(ch)) return false;
    for (int ch = 0; ch < kSsgChannels; ++ch)
      if (!playSsg(ch)) return false;
    playRhythm();
    if (!playAdpcm()) return false;
    *image = log_.image(score_.title, tickOf(timeline_.length));
    return true;
  }

 private:
  bool fail(const std::string& message) {
    *error_ = message;
    return false;
  }
  bool failAt(int step, int channel, const std::string& message) {
    const auto& where = timeline_.origin[step];
    return fail("section '" + score_.sections[where.first].name + "', " + channelName(channel) +
                " step " + std::to_string(where.second + 1) + ": " + message);
  }

  uint32_t tickOf(int step) const { return static_cast<uint32_t>(step) * ticksPerStep_; }

  // The step after the note at `step` stops sounding: the next step that is not a hold.
  int noteEnd(int channel, int step) const {
    const std::vector<Step>& steps = timeline_.steps[channel];
    int end = step + 1;
    while (end < timeline_.length && steps[end].kind == Step::Hold) ++end;
    return end;
  }
  // For a note on step 3 followed by one hold, at 12 ticks a step, the end is step 5 and the
  // key-off is at tick 59. A note that lasts to the end of the song is likewise released one tick
  // before it.
  uint32_t keyOffTick(int channel, int step) const { return tickOf(noteEnd(channel, step)) - 1; }

  std::array<std::string, kFmChannels> initialPatches() const {
    std::array<std::string, kFmChannels> patches;
    for (int ch = 0; ch < kFmChannels; ++ch) patches[ch] = score_.fm[ch].patch;
    return patches;
  }
  // Finds the patches in force just before `step` by replaying the earlier changes. A change on
  // `step` itself is left out, since playFm writes it on the same tick.
  std::array<std::string, kFmChannels> patchesAt(int step) const {
    std::array<std::string, kFmChannels> patches = initialPatches();
    for (int ch = 0; ch < kFmChannels; ++ch)
      for (int s = 0; s < step; ++s)
        if (!timeline_.steps[kFm1 + ch][s].patch.empty()) patches[ch] = timeline_.steps[kFm1 + ch][s].patch;
    return patches;
  }

  // --- set-up -------------------------------------------------------------------------------

  void writeSetUp(uint32_t tick, const std::array<std::string, kFmChannels>& patches) {
    log_.write(tick, 0x29, 0x9F);  // channels 4-6 on, before anything else
    log_.write(tick, 0x27, 0x00);  // timers off, channel 3 in normal mode
    // Bit 3 switches the LFO on and the rate goes below it, so rate 5 writes 0x0D; a negative rate
    // turns the LFO off.
    log_.write(tick, 0x22, score_.lfoRate >= 0 ? static_cast<uint8_t>(0x08 | score_.lfoRate) : 0);
    for (int ch = 0; ch < kFmChannels; ++ch) {
      // No operator bits are set, so this is a key-off; it comes before the patch is rewritten.
      log_.write(tick, 0x28, keySelect(ch));
      writePatch(tick, ch, patches[ch]);
    }
    log_.write(tick, 0x07, ssgMixer());
    for (int ch = 0; ch < kSsgChannels; ++ch) log_.write(tick, 0x08 + ch, 0);
    log_.write(tick, 0x10, 0xBF);  // every drum stopped
    log_.write(tick, 0x11, static_cast<uint8_t>(score_.rhythm.total));
    for (int drum = 0; drum < kDrums; ++drum)
      log_.write(tick, 0x18 + drum,
                 panBits(score_.rhythm.drums[drum].pan) | score_.rhythm.drums[drum].level);
    log_.write(tick, 0x100, 0x01);  // ADPCM-B stopped
    log_.write(tick, 0x101, panBits(score_.adpcm.pan) | 0x02);
    log_.write(tick, 0x10B, static_cast<uint8_t>(score_.adpcm.level));
  }

  // The key register skips the value 3: channels 0 to 2 select 0 to 2, and channels 3 to 5 select
  // 4 to 6.
  static uint8_t keySelect(int ch) { return static_cast<uint8_t>(ch < 3 ? ch : ch + 1); }
  // The second three channels repeat the layout of the first in the upper register bank, so
  // channel 4 with base 0xA0 is 0x1A1.
  static uint32_t fmRegister(int ch, uint32_t base) { return (ch < 3 ? 0 : 0x100) + base + ch % 3; }

  void writePatch(uint32_t tick, int ch, const std::string& name) {
    const FmChannelSetup& setup = score_.fm[ch];
    if (name.empty()) {
      // Without a patch the channel gets the greatest attenuation on all four operators, which
      // keeps it silent.
      for (int op = 0; op < 4; ++op) log_.write(tick, fmRegister(ch, 0x40 + kOperatorSlot[op]), 127);
      return;
    }
    const FmPatch& patch = score_.patches.at(name);
    for (int op = 0; op < 4; ++op) {
      const FmOperator& o = patch.ops[op];
      const uint32_t slot = kOperatorSlot[op];
      // Total level is attenuation, so a larger vol is quieter. It goes on carriers only, because
      // on a modulator it would change the timbre.
      int tl = o.tl + (isCarrier(patch.alg, op) ? setup.vol : 0);
      log_.write(tick, fmRegister(ch, 0x30 + slot), static_cast<uint8_t>(o.dt << 4 | o.mul));
      // The level field has seven bits. A sum of 140 would lose its top bit and come out as 12,
      // nearly full volume, so it stops at 127.
      log_.write(tick, fmRegister(ch, 0x40 + slot), static_cast<uint8_t>(std::min(tl, 127)));
      log_.write(tick, fmRegister(ch, 0x50 + slot), static_cast<uint8_t>(o.ks << 6 | o.ar));
      log_.write(tick, fmRegister(ch, 0x60 + slot), static_cast<uint8_t>(o.am << 7 | o.dr));
      log_.write(tick, fmRegister(ch, 0x70 + slot), static_cast<uint8_t>(o.sr));
      log_.write(tick, fmRegister(ch, 0x80 + slot), static_cast<uint8_t>(o.sl << 4 | o.rr));
      log_.write(tick, fmRegister(ch, 0x90 + slot), static_cast<uint8_t>(o.ssgeg));
    }
    log_.write(tick, fmRegister(ch, 0xB0), static_cast<uint8_t>(patch.fb << 3 | patch.alg));
    log_.write(tick, fmRegister(ch, 0xB4),
               static_cast<uint8_t>(panBits(setup.pan) | patch.ams << 4 | patch.pms));
  }

  // A set bit mutes: bits 0 to 2 for tone, bits 3 to 5 for noise. Voices set to Tone, Noise and
  // Off add 0x08, 0x02 and 0x24 to 0x80, giving 0xAE.
  uint8_t ssgMixer() const {
    uint8_t mixer = 0x80;  // I/O port B output, port A input, as on PC-98 boards
    for (int ch = 0; ch < kSsgChannels; ++ch) {
      SsgMode mode = score_.ssg[ch].mode;
      if (mode != SsgMode::Tone && mode != SsgMode::Both) mixer |= 1 << ch;
      if (mode != SsgMode::Noise && mode != SsgMode::Both) mixer |= 8 << ch;
    }
    return mixer;
  }

  // --- ADPCM-B sample -----------------------------------------------------------------------

  bool prepareSample() {
    if (score_.adpcm.sample.empty()) return true;
    const SampleDef& definition = score_.samples.at(score_.adpcm.sample);
    PluckSample pluck = synthesisePluck(definition);
    sampleBase_ = pluck.baseFrequency;
    sampleRate_ = definition.rate;
    // Whole address units, plus one unit of silence: the last byte of the stop unit is where
    // memory writing ends, and playback of its codes ends the note anyway.
    size_t codes = pluck.pcm.size();
    // Two 4-bit codes share a byte, so a unit holds 64. For 1000 samples, 1063 / 64 gives 16
    // units, plus the silent one makes 17; the PCM grows to 1088 samples and the stop unit is 16.
    uint32_t units = static_cast<uint32_t>((codes + 2 * kAdpcmUnitBytes - 1) / (2 * kAdpcmUnitBytes)) + 1;
    pluck.pcm.resize(units * 2 * kAdpcmUnitBytes, 0);
    sampleBytes_ = adpcmbEncode(pluck.pcm.data(), pluck.pcm.size());
    if (sampleBytes_.size() > kAdpcmMemoryBytes) return fail("the ADPCM-B sample does not fit in 256 KiB");
    stopUnit_ = units - 1;
    return true;
  }

  // Writing and playback both use this range, from unit 0 to the stop unit inclusive, low byte
  // first.
  void writeAddresses(uint32_t tick) {
    log_.write(tick, 0x102, 0x00);
    log_.write(tick, 0x103, 0x00);
    log_.write(tick, 0x104, static_cast<uint8_t>(stopUnit_ & 0xFF));
    log_.write(tick, 0x105, static_cast<uint8_t>(stopUnit_ >> 8));
  }

  void writeAdpcmMemory(uint32_t tick) {
    if (sampleBytes_.empty()) return;
    log_.write(tick, 0x100, 0x01);
    log_.write(tick, 0x100, 0x60);  // memory write into external memory
    log_.write(tick, 0x101, 0x02);  // x8 DRAM: address units of 32 bytes
    writeAddresses(tick);
    // The limit address is set to its maximum, so that the address counter does not wrap before
    // the stop unit.
    log_.write(tick, 0x10C, 0xFF);
    log_.write(tick, 0x10D, 0xFF);
    for (uint8_t byte : sampleBytes_) log_.write(tick, 0x108, byte);
    log_.write(tick, 0x100, 0x01);
    log_.write(tick, 0x110, 0x80);  // clear the flags the writing raised
    // The pan was cleared for the transfer and is put back; the x8 bit must stay, since the
    // address units depend on it.
    log_.write(tick, 0x101, panBits(score_.adpcm.pan) | 0x02);
  }

  // --- channels -----------------------------------------------------------------------------

  bool playFm(int ch) {
    const std::vector<Step>& steps = timeline_.steps[kFm1 + ch];
    std::string patch = score_.fm[ch].patch;
    for (int s = 0; s < timeline_.length; ++s) {
      const Step& step = steps[s];
      uint32_t tick = tickOf(s);
      // This stands before the test for a note, so a change on a rest or a hold also takes effect.
      if (!step.patch.empty()) {
        patch = step.patch;
        writePatch(tick, ch, patch);
      }
      if (step.kind != Step::Note) continue;
      if (patch.empty()) return failAt(s, kFm1 + ch, "the channel has no patch");
      if (!fmNoteInRange(step.note))
        return failAt(s, kFm1 + ch, "note " + noteName(step.note) + " is outside c0-b7");
      FmPitch pitch = fmPitch(step.note);
      // The high byte must go first: the chip holds it back until the low byte is written, then
      // takes both together.
      log_.write(tick, fmRegister(ch, 0xA4), static_cast<uint8_t>(pitch.block << 3 | pitch.fnumber >> 8));
      log_.write(tick, fmRegister(ch, 0xA0), static_cast<uint8_t>(pitch.fnumber & 0xFF));
      log_.write(tick, 0x28, static_cast<uint8_t>(0xF0 | keySelect(ch)));
      log_.write(keyOffTick(kFm1 + ch, s), 0x28, keySelect(ch));
    }
    return true;
  }

  bool playSsg(int ch) {
    const std::vector<Step>& steps = timeline_.steps[kSsg1 + ch];
    const SsgVoice& voice = score_.ssg[ch];
    for (int s = 0; s < timeline_.length; ++s) {
      const Step& step = steps[s];
      if (step.kind != Step::Note && step.kind != Step::Hit) continue;
      if (voice.mode == SsgMode::Off) return failAt(s, kSsg1 + ch, "the voice has no mode");
      uint32_t tick = tickOf(s), off = keyOffTick(kSsg1 + ch, s);
      // A hit has no pitch of its own and leaves the tone period as it was.
      if (step.kind == Step::Note) {
        int period = ssgPeriod(step.note);
        if (period == 0) return failAt(s, kSsg1 + ch, "note " + noteName(step.note) + " is too low for the SSG");
        log_.write(tick, 0x00 + 2 * ch, static_cast<uint8_t>(period & 0xFF));
        log_.write(tick, 0x01 + 2 * ch, static_cast<uint8_t>(period >> 8));
      }
      // The three voices share one noise period, so each note sets its own again.
      if (voice.mode != SsgMode::Tone) log_.write(tick, 0x06, static_cast<uint8_t>(voice.noise));
      if (voice.envShape >= 0) {
        log_.write(tick, 0x0B, static_cast<uint8_t>(voice.envPeriod & 0xFF));
        log_.write(tick, 0x0C, static_cast<uint8_t>(voice.envPeriod >> 8));
        log_.write(tick, 0x08 + ch, 0x10);
        // Writing the shape restarts the envelope, so it comes after the period and after the
        // volume is handed to the envelope.
        log_.write(tick, 0x0D, static_cast<uint8_t>(voice.envShape));
      } else {
        log_.write(tick, 0x08 + ch, static_cast<uint8_t>(voice.level));
        // The level falls by one every `decay` ticks: level 12 with decay 3 writes 11 at tick + 3
        // and 10 at tick + 6. It stops at level 1 or at the key-off, whichever comes first.
        for (int level = voice.level - 1, at = 1; voice.decay > 0 && level > 0; --level, ++at) {
          uint32_t when = tick + static_cast<uint32_t>(at * voice.decay);
          if (when >= off) break;
          log_.write(when, 0x08 + ch, static_cast<uint8_t>(level));
        }
      }
      // The SSG has no key-off, so volume 0 ends the note.
      log_.write(off, 0x08 + ch, 0);
    }
    return true;
  }

  void playRhythm() {
    const std::vector<Step>& steps = timeline_.steps[kRhythm];
    // Drums ring out by themselves, so hits get no key-off and holds have no effect here.
    for (int s = 0; s < timeline_.length; ++s)
      if (steps[s].kind == Step::Hit) log_.write(tickOf(s), 0x10, steps[s].drums);
  }

  bool playAdpcm() {
    const std::vector<Step>& steps = timeline_.steps[kAdpcm];
    for (int s = 0; s < timeline_.length; ++s) {
      if (steps[s].kind != Step::Note) continue;
      // A missing sample is an error only once a note needs it.
      if (sampleBytes_.empty()) return failAt(s, kAdpcm, "no adpcm sample is set");
      int deltaN = adpcmDeltaN(steps[s].note, sampleBase_, sampleRate_);
      if (deltaN == 0)
        return failAt(s, kAdpcm, "note " + noteName(steps[s].note) + " is beyond the ADPCM-B rate");
      uint32_t tick = tickOf(s);
      writeAddresses(tick);
      log_.write(tick, 0x109, static_cast<uint8_t>(deltaN & 0xFF));
      log_.write(tick, 0x10A, static_cast<uint8_t>(deltaN >> 8));
      log_.write(tick, 0x100, 0xA0);  // play from memory
      log_.write(keyOffTick(kAdpcm, s), 0x100, 0x01);
    }
    return true;
  }

  // Held by reference, so the score must outlive the composer.
  const Score& score_;
  std::string* error_;
  const uint32_t ticksPerStep_;
  Timeline timeline_;
  S98Log log_;
  std::vector<uint8_t> sampleBytes_;
  uint32_t stopUnit_ = 0;
  double sampleBase_ = 0;
  int sampleRate_ = 0;
};

}  // namespace

bool composeSong(const Score& score, std::vector<uint8_t>* image, std::string* error) {
  Composer composer(score, error);
  return composer.run(image);
}

}  // namespace compose
