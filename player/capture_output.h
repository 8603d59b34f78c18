// The render's output module: the Out_Module the player hands to the module, recording every
// block it takes for the render's file. It always has room, so a render runs as fast as the module
// can produce; paced, it has a finite buffer that plays out as the module asks for room, like a
// sound card's, so the module's wait for room is taken now and then.
#pragma once
#include <cstdint>

#include "host/host_interface.h"

namespace player {

class RenderSink;

struct CaptureProgress {
  int64_t framesRecorded = 0;
  bool opened = false;
  bool failed = false;           // a wrong format was opened or the file could not be written
  long long lastActivityUs = 0;  // when the capture began, or the module last opened, flushed
                                 // or wrote a block that was recorded
};

// The output module record; its entries reach the one capture in progress.
host::Out_Module* captureOutputModule();

// Starts recording into sink, at most framesWanted frames. When recordFromFlush is set, the song
// is started at a seek target: the output has no room until the first Flush, and blocks are
// recorded from it on. `paced` plays the buffer out like a sound card's (see capture_output.cpp).
void beginCapture(RenderSink* sink, int64_t framesWanted, bool recordFromFlush, bool paced);
CaptureProgress captureProgress();
// Hands the frames recorded so far to the sink; on the player's thread, while the module plays
// on its own.
void writeCapturedFrames();
// Hands over what is left and detaches the sink; the module may go on writing, but nothing more
// is recorded.
void endCapture();

}  // namespace player
