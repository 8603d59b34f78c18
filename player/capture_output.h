// The render's output module: the Out_Module the player hands to the module, recording every
// block it takes into a WAV file. Like a sound card it has a finite buffer that plays out as
// the module asks for room, so the module's wait for room is taken now and then, yet a render
// runs as fast as the module can produce.
#pragma once
#include <cstdint>

#include "host/host_interface.h"

class WavFile;

struct CaptureProgress {
  int64_t framesRecorded = 0;
  bool opened = false;
  bool failed = false;           // a wrong format was opened or the WAV file could not be written
  long long lastActivityUs = 0;  // when the capture began, or the module last opened, flushed
                                 // or wrote a block that was recorded
};

// The output module record; its entries reach the one capture in progress.
Out_Module* captureOutputModule();

// Starts recording into wav, at most framesWanted frames. When recordFromFlush is set, blocks
// are only recorded from the first Flush on: the song is started at a seek target.
void beginCapture(WavFile* wav, int64_t framesWanted, bool recordFromFlush);
CaptureProgress captureProgress();
// Detaches the WAV file; the module may go on writing, but nothing more is recorded.
void endCapture();
