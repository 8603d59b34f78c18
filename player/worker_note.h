// What a worker of render -j tells the player that started it: the path of every unfinished
// file it makes (a WAV file's temporary beside its output), written to a note file of the
// player's, so that the player can remove them when the worker dies before it could (a signal
// it cannot catch, a crash).
#pragma once
#include <string>
#include <vector>

namespace player {

// Names the note file to a worker: set in the environment the worker is started with.
constexpr char kWorkerNoteVariable[] = "OMBRIX_WORKER_NOTE";

// In a worker, adds `path` to its note; elsewhere does nothing.
void notePartialFile(const std::string& path);

// The paths a worker's note holds, in the order they were made.
std::vector<std::string> notedPartialFiles(const std::string& note);

}  // namespace player
