// The sequencer: the replay behaviour behind a Song's operation entries.
#pragma once
#include "song/song.h"

// Fills the entries start, stop, render, seek, position, sampleRate and priorityIndex.
void setSequencerEntries(SongPlayer* player);
