// The sequencer: the replay behaviour behind a Song's operation entries.
#pragma once
#include "song/song.h"

namespace song {

// Fills the entries start, stop, render, seek, position, sampleRate and priorityIndex.
void setSequencerEntries(SongPlayer* player);

// Hands the song the chip it replays into from its next start on; null: a chip that stays
// silent and ignores every write. The song keeps a copy of the record, not the pointer; the
// chip behind its context must outlive the song's use of it.
void setSongChip(Song* song, const SongChip* chip);

// Releases the chips made for the song's devices and sets the handed chip up for a version 0
// song again; the song keeps playing nothing until its next start. Stop and destroy call it.
void releaseSongDevices(Song* song);

}  // namespace song
