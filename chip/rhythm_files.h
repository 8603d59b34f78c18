// The rhythm kit's six sample files, 2608_BD.WAV ... 2608_RIM.WAV, read from a folder.
#pragma once
#include "ym2608/rhythm_samples.h"

namespace chip {

// Loads all six files from `folder` (a prefix glued to "2608_BD.WAV" etc.; 2608_RYM.WAV stands
// in for 2608_RIM.WAV when that cannot be opened): all or nothing. The kit's previous contents
// are not released: start from a zeroed or freed kit.
bool rhythmKitLoad(ym2608::RhythmKit* kit, const char* folder);

}  // namespace chip
