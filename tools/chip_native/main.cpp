// chip-native CASE.s98 OUT.wav: renders an S98 file's first device at its chip's native rate, as
// the reference renders of that chip hold it: 16-bit samples, the channels of the chip's
// reference folder, the header's rate the whole part of the native rate.
#include <cstdio>
#include <string>

#include "tools/chip_native/chip_native.h"
#include "tools/ym2608_native/native_render.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: chip-native CASE.s98 OUT.wav\n");
    return 2;
  }
  chip_native::ChipNativeRender render;
  std::string error;
  if (!chip_native::renderFirstDevice(argv[1], &render, &error)) {
    std::fprintf(stderr, "chip-native: %s\n", error.c_str());
    return 1;
  }
  if (!native_render::writeNativeWav(argv[2], render.samples, render.channels, render.rateField)) {
    std::fprintf(stderr, "chip-native: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
