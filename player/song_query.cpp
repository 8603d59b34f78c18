// Asking the module about a file, and naming what is wrong when it cannot read it.
#include <cstdio>

#include "player/commands.h"
#include "player/module_host.h"
#include "player/song_file.h"

namespace player {

void reportFileError(const std::string& file, const std::string& what, const std::string& detail) {
  std::fprintf(stderr, "ombrix: %s: %s%s%s\n", file.c_str(), what.c_str(),
               detail.empty() ? "" : " (", detail.empty() ? "" : (detail + ")").c_str());
}

bool querySong(ModuleHost& host, const std::string& file, QueriedSong& song) {
  SongFileFacts& facts = song.facts;
  facts = inspectSongFile(file);
  // A file that cannot be opened is not handed to the module: a directory or a pipe would only
  // keep its loader busy. Nor is one whose content is too large: the module's loader refuses it
  // by the same bound, after decompressing as much again.
  if (facts.problem == FileProblem::cannotOpen || facts.problem == FileProblem::tooLarge) {
    reportFileError(file, problemText(facts.problem), facts.detail);
    return false;
  }
  if (host.fileInfo(file, song.title, song.lengthMs)) return true;
  if (facts.problem == FileProblem::none) {
    facts.problem = FileProblem::notS98;
    facts.detail = "the module cannot read it";
  }
  reportFileError(file, problemText(facts.problem), facts.detail);
  return false;
}

}  // namespace player
