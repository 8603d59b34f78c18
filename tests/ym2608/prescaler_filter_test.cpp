// A prescaler write moves the output stage onto the filter of the mode it selects, designed at
// that write: a tone far above the output band, which the latest native sample alone would fold
// into it at full level, stays below hearing at 44.1 kHz in each mode.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/device_calls.h"
#include "ym2608/sine_voice.h"
#include "ym2608/ym2608_chip.h"

using namespace fm;
using namespace ssg;
using namespace ym2608;

TEST(PrescalerFilter, EachModeIsFilteredFromTheWriteThatSelectsIt) {
  // F-number 300, block 7, MUL 15: 30.5 kHz in the 1/3 mode and 45.7 kHz in the 1/2 mode, both
  // in the stopband; unfiltered they would come out at 13.6 and 1.6 kHz.
  for (uint32_t prescaler : {0x2Eu, 0x2Fu}) {
    Ym2608Chip chip;
    ASSERT_TRUE(chip.init(3993600, 44100, true, nullptr));
    writeAt(chip.device(), 0x29, 0x9F);
    std::vector<int32_t> buffer(2 * 4410);
    mixDevice(chip.device(), buffer.data(), 441);  // the 1/6 mode first
    writeAt(chip.device(), prescaler, 0);
    writeSineVoice([&chip](uint32_t address, uint32_t data) { writeAt(chip.device(), address, data); }, 0, 300, 7);
    writeAt(chip.device(), 0x30, 0x0F);  // op1 at MUL 15
    writeAt(chip.device(), 0x28, keyAllOperators(0, true));
    mixDevice(chip.device(), buffer.data(), 441);  // past the filter's reach back into the 1/6 mode
    buffer.assign(buffer.size(), 0);
    mixDevice(chip.device(), buffer.data(), 4410);
    double power = 0;
    for (int32_t sample : buffer) power += static_cast<double>(sample) * sample;
    const double rms = std::sqrt(power / static_cast<double>(buffer.size()));
    // The tone alone would have an RMS near 8168 / 2 / sqrt(2), about 2900: 30 is 40 dB below.
    EXPECT_LT(rms, 30.0) << "prescaler register 0x" << std::hex << prescaler;
  }
}
