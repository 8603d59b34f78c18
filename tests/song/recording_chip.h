// A recording chip to hand to a song: logs every reset, write and mix in order, and adds chosen
// sample values at every mix, so tests can see what the sequencer asked of the chip. Each song it
// is handed to gets a maker of its own, which gives the chip to the first device that song plays
// and no device to the others.
#pragma once
#include <cstdint>
#include <deque>
#include <ostream>
#include <vector>

#include "song/device_maker.h"
#include "song/song.h"

struct ChipEvent {
  enum Kind { reset, write, mix } kind;
  uint32_t address;  // write: 0x000-0x0FF the first bank, 0x100 + r register r of the second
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
  RecordingChip();
  RecordingChip(const RecordingChip&) = delete;
  RecordingChip& operator=(const RecordingChip&) = delete;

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
  // Hands this chip to `song` as the maker of its devices, with an accumulator of its own; it
  // must outlive the songs it is handed to.
  void handTo(song::Song* song);

  dsp::SoundDevice device;
  std::vector<int32_t> accumulator;

  // The maker of one song's devices.
  struct SongMaker {
    song::DeviceMaker maker;
    RecordingChip* chip;
    bool taken;  // given to the song's first device and not yet taken back
  };
  std::deque<SongMaker> makers;  // one per song handed the chip; a deque keeps them in place
};
