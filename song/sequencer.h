// The sequencer: the replay behaviour behind a Song's operation entries.
#pragma once
#include "song/song.h"

namespace song {

// Fills the entries start, stop, render, seek, position, sampleRate and priorityIndex.
void setSequencerEntries(SongPlayer* player);

// Hands the song the maker of its devices and the accumulator (kMixAccumulatorFrames stereo
// frames) they are mixed into, from its next start on. Without a maker nothing plays; without an
// accumulator the song renders silence. Both must outlive the song's use of them: the maker
// until the song has stopped, the accumulator while it renders, on the thread that renders it.
void setSongOutput(Song* song, DeviceMaker* maker, int32_t* accumulator);

// Gives the song's devices back to its maker; the song plays nothing until its next start. Stop
// and destroy call it.
void releaseSongDevices(Song* song);

}  // namespace song
