// The version of a song's DCSG (SN76489): its S98 device entry does not say, so it comes from the
// machine the song's `system` tag names, or the default version.
#pragma once

#include "sn76489/machine_variant.h"
#include "song/song.h"
#include "song/song_tags.h"

namespace song {

// From a tag block (null: none).
sn76489::MachineVariant dcsgVariantOfTags(const S98TagBlock* tags);
// From the song's own tags.
sn76489::MachineVariant dcsgVariantOfSong(const Song& song);

}  // namespace song
