// The worker's note: one path a line, appended as each unfinished file is made. The path is
// noted once the file exists, so that a file the worker found taken (some other program's) is
// never on it.
#include "player/worker_note.h"

#include <cstdio>
#include <cstdlib>

namespace player {

void notePartialFile(const std::string& path) {
  const char* note = std::getenv(kWorkerNoteVariable);
  if (note == nullptr || *note == '\0') return;
  if (FILE* file = std::fopen(note, "ab")) {
    std::fprintf(file, "%s\n", path.c_str());
    std::fclose(file);
  }
}

std::vector<std::string> notedPartialFiles(const std::string& note) {
  std::vector<std::string> paths;
  FILE* file = std::fopen(note.c_str(), "rb");
  if (file == nullptr) return paths;
  std::string line;
  for (int c; (c = std::fgetc(file)) != EOF;) {
    if (c != '\n') {
      line += char(c);
    } else if (!line.empty()) {
      paths.push_back(line);
      line.clear();
    }
  }
  std::fclose(file);
  return paths;
}

}  // namespace player
