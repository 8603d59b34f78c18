// Ctrl-C, termination requests, hang-ups and broken pipes, turned into a flag the commands look
// at, so that a render that is cut short removes its unfinished WAV file and the module is
// stopped properly.
#pragma once

namespace player {

void catchInterrupts();
bool interruptRequested();

}  // namespace player
