// Reads the composer's text score into a Score. Errors name the line and what is wrong.
#pragma once
#include <string>

#include "score.h"

namespace compose {

// False on any error, with `error` set to "line N: ...". `score` is only complete on success.
bool parseScore(const std::string& text, Score* score, std::string* error);

// The score's name of a channel id: "fm1" ... "fm6", "ssg1" ... "ssg3", "rhythm", "adpcm".
const char* channelName(int id);

// MIDI note number of a note name such as "c4", "f#3" or "bb2" (c4 = 60); -1 if not a note.
int parseNoteName(const std::string& name);

}  // namespace compose
