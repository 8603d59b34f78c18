// The composer's S98 writer: register writes stamped with their tick, turned into a version-0
// S98 image with its title and loop point.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace compose {

class S98Log {
 public:
  // Writes at one tick keep the order in which they were made. address 0x000-0x1FF.
  void write(uint32_t tick, uint32_t address, uint8_t data);
  // Replay goes on from the first write at `tick` (or the wait that starts there) after the end.
  void setLoop(uint32_t tick) { loopTick_ = tick, looped_ = true; }
  // The image: header, title, commands up to `endTick`, end byte. Writes at or after `endTick`
  // are not allowed.
  std::vector<uint8_t> image(const std::string& title, uint32_t endTick) const;

 private:
  struct Write {
    uint32_t tick;
    uint16_t address;
    uint8_t data;
  };
  std::vector<Write> writes_;
  uint32_t loopTick_ = 0;
  bool looped_ = false;
};

}  // namespace compose
