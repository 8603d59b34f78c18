// The recording chip: its log, and the chip operations that fill it.
#include "recording_chip.h"

#include "song/sequencer.h"

std::ostream& operator<<(std::ostream& out, const ChipEvent& event) {
  switch (event.kind) {
    case ChipEvent::reset:
      return out << "reset";
    case ChipEvent::write:
      // The stream goes back to decimal afterwards, so a mix printed next still shows its frames
      // in decimal.
      return out << "write(0x" << std::hex << event.address << ", 0x" << event.data << std::dec
                 << ")";
    case ChipEvent::mix:
      return out << "mix(" << event.frames << ")";
  }
  return out;
}

namespace {
std::vector<ChipEvent> eventsOf(const std::vector<ChipEvent>& events, ChipEvent::Kind kind) {
  std::vector<ChipEvent> chosen;
  for (const ChipEvent& event : events) {
    if (event.kind == kind) chosen.push_back(event);
  }
  return chosen;
}

// Rests on the constructor having put the chip's own address in device.self, which a copied chip
// would no longer match.
RecordingChip& chipOf(dsp::SoundDevice* device) { return *static_cast<RecordingChip*>(device->self); }

void recordReset(dsp::SoundDevice* device) { chipOf(device).events.push_back(resetEvent()); }

void recordWrite(dsp::SoundDevice* device, uint32_t bank, uint32_t reg, uint8_t data) {
  // Bank 1, register 0x10 is logged as address 0x110, the form writeEvent() is given in the tests.
  chipOf(device).events.push_back(writeEvent(bank << 8 | reg, data));
}

void recordMix(dsp::SoundDevice* device, int32_t* buffer, int32_t frames) {
  RecordingChip& chip = chipOf(device);
  chip.events.push_back(mixEvent(frames));
  const std::vector<int32_t>& output = chip.output;
  if (!output.empty()) {
    // A frame is two samples, so i runs to frames * 2, counted in 64 bits because the product may
    // not fit 32. The pattern starts again at its first value in every mix, and is added to what
    // the buffer holds, not stored over it.
    for (int64_t i = 0; i < int64_t(frames) * 2; ++i) buffer[i] += output[size_t(i) % output.size()];
  }
  chip.framesMixed += frames;
}

dsp::NativeRate recordedRate(const dsp::SoundDevice*) { return {3993600, 72}; }

dsp::SoundDevice* acquireRecording(song::DeviceMaker* maker, const song::DevicePlan&) {
  RecordingChip::SongMaker& songMaker = *static_cast<RecordingChip::SongMaker*>(maker->self);
  // A second request before the release gets null, so one song never has this chip as two devices.
  if (songMaker.taken) return nullptr;
  songMaker.taken = true;
  return &songMaker.chip->device;
}

void releaseRecording(song::DeviceMaker* maker, dsp::SoundDevice*) {
  static_cast<RecordingChip::SongMaker*>(maker->self)->taken = false;
}
}  // namespace

RecordingChip::RecordingChip()
    : device{recordReset, recordWrite, recordMix, recordedRate, dsp::ChipKind::ym2608, this},
      accumulator(2 * song::kMixAccumulatorFrames) {}

std::vector<ChipEvent> RecordingChip::mixes() const { return eventsOf(events, ChipEvent::mix); }
std::vector<ChipEvent> RecordingChip::writes() const { return eventsOf(events, ChipEvent::write); }

void RecordingChip::handTo(song::Song* song) {
  makers.push_back({{acquireRecording, releaseRecording, nullptr}, this, false});
  SongMaker& songMaker = makers.back();
  // Set only once the entry is in the deque, because self must be the address of the stored entry,
  // which later push_backs leave in place.
  songMaker.maker.self = &songMaker;
  song::setSongOutput(song, &songMaker.maker, accumulator.data());
}
