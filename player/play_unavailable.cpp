// ombrix play in the Windows build, which has no sound output of its own: it says so.
#include <cstdio>

#include "player/commands.h"

namespace player {

int runPlay(ModuleHost&, const PlayerOptions&) {
  std::fputs("ombrix: cannot play: this build has no sound output; use ombrix render\n", stderr);
  return 1;
}

}  // namespace player
