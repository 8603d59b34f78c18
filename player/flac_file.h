// A 44.1 kHz 16-bit stereo FLAC file, encoded by libFLAC at the compression level asked (5 by
// default), with the song's tags as Vorbis comments, the program as ENCODER, and the ReplayGain
// 2.0 track gain and peak of what it holds. A file gets a seek table and 8 KiB of padding, and
// its ReplayGain comments when it is complete, from the loudness measured as it was written;
// the padding takes them in place. A stream cannot be rewound: its comments, the frames it will
// hold among them, are written from what is known ahead.
#pragma once
#include <memory>

#include "player/audio_file.h"

namespace player {

// A FLAC file's writer; null in a player built without libFLAC.
std::unique_ptr<AudioFile> makeFlacFile();

}  // namespace player
