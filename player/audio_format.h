// The formats a render writes: WAV always, FLAC where the player is built with libFLAC (not the
// Windows cross build, for which Debian has no libFLAC).
#pragma once
#include <string>

namespace player {

enum class AudioFormat { wav, flac };

// ".wav", ".flac"
const char* formatExtension(AudioFormat format);
// "wav", "flac"
const char* formatName(AudioFormat format);
// "WAV", "FLAC", as messages name them
const char* formatLabel(AudioFormat format);
// False for FLAC in a player built without libFLAC.
bool formatAvailable(AudioFormat format);
// The format a name stands for ("wav", "flac", in any case), or false for none.
bool formatNamed(const std::string& name, AudioFormat& format);
// The format a file name's extension names (.wav, .flac, in any case), or false for none.
bool formatOfFileName(const std::string& path, AudioFormat& format);

}  // namespace player
