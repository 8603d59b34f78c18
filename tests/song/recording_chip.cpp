// The recording chip: definitions of chipReset, chipWrite and chipMix for sequencer tests.
#include "recording_chip.h"

#include "chip/sound_chip.h"

RecordingChip recordingChip;

std::ostream& operator<<(std::ostream& out, const ChipEvent& event) {
  switch (event.kind) {
    case ChipEvent::reset:
      return out << "reset";
    case ChipEvent::write:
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
}  // namespace

std::vector<ChipEvent> RecordingChip::mixes() const { return eventsOf(events, ChipEvent::mix); }
std::vector<ChipEvent> RecordingChip::writes() const { return eventsOf(events, ChipEvent::write); }

void chipReset() { recordingChip.events.push_back(resetEvent()); }

void chipWrite(uint32_t address, uint32_t data) {
  recordingChip.events.push_back(writeEvent(address, data));
}

void chipMix(int32_t* buffer, int32_t frames) {
  recordingChip.events.push_back(mixEvent(frames));
  const std::vector<int32_t>& output = recordingChip.output;
  if (!output.empty()) {
    for (int64_t i = 0; i < int64_t(frames) * 2; ++i) buffer[i] += output[size_t(i) % output.size()];
  }
  recordingChip.framesMixed += frames;
}
