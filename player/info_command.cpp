// ombrix info: each file's title, length and outer form, as text or as one JSON object a line.
#include <cstdio>

#include "player/commands.h"
#include "player/module_host.h"
#include "player/song_file.h"
#include "player/system.h"
#include "player/text.h"

namespace {

void printText(const std::string& file, const std::string& title, int lengthMs,
               const SongFileFacts& facts, bool first) {
  std::printf("%sfile: %s\ntitle: %s\nlength: %s\nlength_ms: %d\nform: %s\nloops: %s\n",
              first ? "" : "\n", file.c_str(), ansiToUtf8(title).c_str(),
              formatLength(lengthMs).c_str(), lengthMs, facts.form.c_str(),
              facts.loops ? "yes" : "no");
}

void printJson(const std::string& file, const std::string& title, int lengthMs,
               const SongFileFacts& facts) {
  std::printf(
      "{\"file\": %s, \"title\": %s, \"length\": %s, \"length_ms\": %d, \"form\": %s, "
      "\"loops\": %s}\n",
      jsonString(file).c_str(), jsonString(ansiToUtf8(title)).c_str(),
      jsonString(formatLength(lengthMs)).c_str(), lengthMs, jsonString(facts.form).c_str(),
      facts.loops ? "true" : "false");
}

void printJsonError(const std::string& file, const SongFileFacts& facts) {
  std::printf("{\"file\": %s, \"error\": %s, \"detail\": %s}\n", jsonString(file).c_str(),
              jsonString(problemText(facts.problem)).c_str(), jsonString(facts.detail).c_str());
}

}  // namespace

int runInfo(ModuleHost& host, const PlayerOptions& options) {
  int status = 0;
  bool first = true;
  for (const std::string& file : options.files) {
    SongFileFacts facts;
    std::string title;
    int lengthMs = 0;
    if (!querySong(host, file, facts, title, lengthMs)) {
      if (options.json) printJsonError(file, facts);
      status = 1;
      continue;
    }
    if (options.json) {
      printJson(file, title, lengthMs, facts);
    } else {
      printText(file, title, lengthMs, facts, first);
      first = false;
    }
  }
  std::fflush(stdout);
  return status;
}
