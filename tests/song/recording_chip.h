// A recording chip to hand to a song: logs every reset, write and mix in order, and adds chosen
// sample values at every mix, so tests can see what the sequencer asked of the chip.
#pragma once
#include <cstdint>
#include <ostream>
#include <vector>

#include "song/song_chip.h"

struct ChipEvent {
  enum Kind { reset, write, mix } kind;
  uint32_t address;  // write
  uint32_t data;     // write
  int32_t frames;    // mix
  bool operator==(const ChipEvent& other) const {
    return kind == other.kind && address == other.address && data == other.data &&
           frames == other.frames;
  }
};

inline ChipEvent resetEvent() { return {ChipEvent::reset, 0, 0, 0}; }
inline ChipEvent writeEvent(uint32_t address, uint32_t data) {
  return {ChipEvent::write, address, data, 0};
}
inline ChipEvent mixEvent(int32_t frames) { return {ChipEvent::mix, 0, 0, frames}; }
std::ostream& operator<<(std::ostream& out, const ChipEvent& event);

struct RecordingChip {
  std::vector<ChipEvent> events;
  // Added to the mix buffer sample by sample, repeated over the whole mix; none: silence.
  std::vector<int32_t> output;
  int64_t framesMixed = 0;  // the chip's own time

  void clear() {
    events.clear();
    output.clear();
    framesMixed = 0;
  }
  std::vector<ChipEvent> mixes() const;
  std::vector<ChipEvent> writes() const;
  // This chip as a song's chip; it must outlive the songs it is handed to.
  song::SongChip port();
};
