// A program is mostly key and frequency changes over patches written at random, with the
// registers that change the chip's whole set-up (rhythm, NEW, 4-operator pairs, the timer and
// CSM, the waveform enable, NTS) drawn less often.
#include "opl/random_program.h"

namespace {

const uint32_t kGlobalRegisters[][2] = {{0, 0x01}, {0, 0x02}, {0, 0x04}, {0, 0x08}, {0, 0xBD},
                                        {1, 0x04}, {1, 0x05}, {0, 0x03}};

}  // namespace

std::vector<RandomStep> randomProgram(uint32_t seed, int steps, int longestStretch) {
  std::mt19937 random(seed);
  auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  std::vector<RandomStep> program;
  for (int s = 0; s < steps; ++s) {
    RandomStep step;
    const uint32_t writes = below(12);
    for (uint32_t w = 0; w < writes; ++w) {
      const uint32_t bank = below(2);
      const uint8_t data = static_cast<uint8_t>(random());
      switch (below(8)) {
        case 0: {
          const uint32_t* global = kGlobalRegisters[below(8)];
          step.writes.push_back({global[0], global[1], data});
          break;
        }
        case 1:
        case 2:  // a key or a frequency
          step.writes.push_back({bank, 0xA0 + below(2) * 0x10 + below(9), data});
          break;
        case 3:
          step.writes.push_back({bank, 0xC0 + below(9), data});
          break;
        default:  // any register at all
          step.writes.push_back({bank, below(256), data});
          break;
      }
    }
    step.frames = 1 + static_cast<int>(below(static_cast<uint32_t>(longestStretch)));
    program.push_back(step);
  }
  return program;
}
