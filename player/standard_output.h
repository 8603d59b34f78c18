// What the player prints on standard output must reach it: a full disk or a closed descriptor
// is an error of the command, not a silent success.
#pragma once

namespace player {

// Flushes standard output. False, with a message on standard error, when it or anything written
// before it failed.
bool standardOutputWritten();

}  // namespace player
