// ym2608-native CASE.s98 OUT_PREFIX: renders an S98 file at the chip's native rate into
// OUT_PREFIX.fm.wav (digital sum, stereo) and OUT_PREFIX.ssg.wav (raw SSG, mono).
#include <cstdio>
#include <string>
#include <tuple>

#include "tools/ym2608_native/native_render.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ym2608-native CASE.s98 OUT_PREFIX\n");
    return 2;
  }
  NativeRender render;
  if (!renderS98FileNative(argv[1], &render)) {
    std::fprintf(stderr, "ym2608-native: cannot load S98 file %s\n", argv[1]);
    return 1;
  }
  std::string prefix = argv[2];
  for (const auto& [suffix, samples, channels] :
       {std::make_tuple(".fm.wav", &render.fm, 2), std::make_tuple(".ssg.wav", &render.ssg, 1)}) {
    if (!writeNativeWav(prefix + suffix, *samples, channels)) {
      std::fprintf(stderr, "ym2608-native: cannot write %s%s\n", prefix.c_str(), suffix);
      return 1;
    }
  }
  return 0;
}
