// The options a listener reaches for, beside the player's own: the output format (-o NAME.flac,
// --format, --flac-level), the level (--gain, --normalize [LUFS]), loudness figures (info
// --loudness), -q (nothing but errors) and -n (files already there are left alone). The command
// line's parser hands each argument here first, and has the whole checked here at its end.
#pragma once
#include <string>

#include "player/commands.h"

namespace player {

// What the parse has seen of these options, for the checks at its end.
struct ListenerParse {
  bool formatGiven = false;
  AudioFormat namedFormat = AudioFormat::wav;  // --format's
  bool flacLevelGiven = false;
  bool gainGiven = false;
};

// When argv[i] is one of these options, takes it (and moves i past a value it takes) and gives
// true; `problem` then says what is wrong with it, or stays empty.
bool takeListenerOption(int argc, char** argv, int& i, PlayerOptions& options, ListenerParse& parse,
                        std::string& problem);

// Settles the output format from -o's extension and --format, and says what is wrong with the
// listener's options for the command (or nothing).
std::string checkListenerOptions(bool render, bool info, bool play, const ListenerParse& parse,
                                 PlayerOptions& options);

}  // namespace player
