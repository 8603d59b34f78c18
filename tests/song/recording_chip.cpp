// The recording chip: its log, and the chip operations that fill it.
#include "recording_chip.h"

// Turns the chip calls a song makes into a log that tests compare and print. port() hands out
// three plain functions with the chip's own address as context; each casts it back and appends an
// event, so the log keeps the order of the calls.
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


void recordReset(void* context) { static_cast<RecordingChip*>(context)->events.push_back(resetEvent()); }

void recordWrite(void* context, uint32_t address, uint32_t data) {
  static_cast<RecordingChip*>(context)->events.push_back(writeEvent(address, data));
}

void recordMix(void* context, int32_t* buffer, int32_t frames) {
  RecordingChip& chip = *static_cast<RecordingChip*>(context);
  chip.events.push_back(mixEvent(frames));
  const std::vector<int32_t>& output = chip.output;
  if (!output.empty()) {
    // A frame is two samples, and the product is taken in 64 bits so that it cannot overflow.
    // output starts afresh at each mix: eight values cover four frames and then repeat.
    for (int64_t i = 0; i < int64_t(frames) * 2; ++i) buffer[i] += output[size_t(i) % output.size()];
  }
  chip.framesMixed += frames;
}
}  // namespace

std::vector<ChipEvent> RecordingChip::mixes() const { return eventsOf(events, ChipEvent::mix); }
std::vector<ChipEvent> RecordingChip::writes() const { return eventsOf(events, ChipEvent::write); }

song::SongChip RecordingChip::port() {
  return {recordReset, recordWrite, recordMix, this, nullptr, nullptr, nullptr};
}
