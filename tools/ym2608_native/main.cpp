// ym2608-native CASE.s98 OUT_PREFIX [RHYTHM_FOLDER [RHYTHM_AMOUNT]]: renders an S98 file at the chip's native
// rate into OUT_PREFIX.fm.wav (digital sum, stereo), OUT_PREFIX.ssg.wav (raw SSG, mono) and
// OUT_PREFIX.mix.wav (the board's mix of both, stereo, as the output stage resamples it), with
// the rhythm samples from RHYTHM_FOLDER (a prefix glued to 2608_BD.WAV etc.) when it is given,
// each instrument RHYTHM_AMOUNT half-decibel steps louder (0 unless given).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>

#include "tools/ym2608_native/native_render.h"

using namespace native_render;

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr, "usage: ym2608-native CASE.s98 OUT_PREFIX [RHYTHM_FOLDER [RHYTHM_AMOUNT]]\n");
    return 2;
  }
  NativeRender render;
  if (!renderS98FileNative(argv[1], &render, argc >= 4 ? argv[3] : nullptr, argc == 5 ? std::atoi(argv[4]) : 0)) {
    std::fprintf(stderr, "ym2608-native: cannot load S98 file %s\n", argv[1]);
    return 1;
  }
  std::string prefix = argv[2];
  for (const auto& [suffix, samples, channels] :
       {std::make_tuple(".fm.wav", &render.fm, 2), std::make_tuple(".ssg.wav", &render.ssg, 1),
        std::make_tuple(".mix.wav", &render.mix, 2)}) {
    if (!writeNativeWav(prefix + suffix, *samples, channels)) {
      std::fprintf(stderr, "ym2608-native: cannot write %s%s\n", prefix.c_str(), suffix);
      return 1;
    }
  }
  return 0;
}
