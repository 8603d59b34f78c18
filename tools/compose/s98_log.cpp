// Waits are written as 0xFF for one tick and 0xFE with a 7-bit-group count n for n + 2 ticks;
// a wait that crosses the loop tick is split there so that the loop offset lands on it.
#include "s98_log.h"

#include <algorithm>

namespace compose {

namespace {
// Gathers register writes in whatever tick order they arrive and lays them out only when image is
// called. image sorts a copy and walks it with a running tick, putting a wait wherever time passes
// between writes, and fills in the header's offsets once their targets are known. The log itself
// stays unchanged.
constexpr uint32_t kHeaderSize = 28;
constexpr uint8_t kEndByte = 0xFD;

void putWord(std::vector<uint8_t>* out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void putWait(std::vector<uint8_t>* out, uint32_t ticks) {
  if (ticks == 0) return;
  if (ticks == 1) {
    out->push_back(0xFF);
    return;
  }
  out->push_back(0xFE);
  // 130 ticks give count 128, written 0x80 then 0x01, low group first; 2 ticks give a single 0x00.
  uint32_t count = ticks - 2;
  do {
    uint8_t group = count & 0x7F;
    count >>= 7;
    out->push_back(count ? group | 0x80 : group);
  } while (count);
}
}  // namespace

void S98Log::write(uint32_t tick, uint32_t address, uint8_t data) {
  writes_.push_back(Write{tick, static_cast<uint16_t>(address & 0x1FF), data});
}

std::vector<uint8_t> S98Log::image(const std::string& title, uint32_t endTick) const {
  std::vector<Write> ordered = writes_;
  // The order by tick also keeps tick - now in advanceTo from wrapping below zero.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const Write& a, const Write& b) { return a.tick < b.tick; });

  std::vector<uint8_t> out(kHeaderSize, 0);
  out[0] = 'S', out[1] = '9', out[2] = '8', out[3] = '0';
  putWord(&out, 16, kHeaderSize);
  for (char c : title) out.push_back(static_cast<uint8_t>(c));
  out.push_back(0);
  putWord(&out, 20, static_cast<uint32_t>(out.size()));

  uint32_t now = 0;
  uint32_t loopOffset = 0;
  auto advanceTo = [&](uint32_t tick) {
    if (looped_ && now < loopTick_ && tick >= loopTick_) {
      putWait(&out, loopTick_ - now);
      now = loopTick_;
    }
    // Noted before the wait that starts at the loop tick, and only once. 0 can mean "not yet set"
    // because the header always comes before the commands.
    if (looped_ && now == loopTick_ && loopOffset == 0) loopOffset = static_cast<uint32_t>(out.size());
    putWait(&out, tick - now);
    now = tick;
  };
  for (const Write& w : ordered) {
    if (w.tick >= endTick) break;
    advanceTo(w.tick);
    out.push_back(w.address >= 0x100 ? 0x01 : 0x00);
    out.push_back(static_cast<uint8_t>(w.address & 0xFF));
    out.push_back(w.data);
  }
  advanceTo(endTick);
  out.push_back(kEndByte);
  putWord(&out, 24, loopOffset);
  return out;
}

}  // namespace compose
