// ombrix info: each file's title, lengths, outer form, where its loop starts, its S98 version,
// tick, devices (and which of them are skipped), tags and, with --loudness, its loudness
// figures, as text or as one JSON object a line; what is odd about a file goes to stderr as it
// does for every command (song_query.cpp; nothing with -q, which prints nothing but errors). The
// length is the module's answer, the whole playing time with the player's song ending; the first
// pass and the loop stretch beside it come from the module's own song code.
#include <cstdio>

#include "player/commands.h"
#include "player/loudness_figures.h"
#include "player/module_host.h"
#include "player/song_file.h"
#include "player/standard_output.h"
#include "player/system.h"
#include "player/text.h"
#include "song/song_info.h"

namespace player {

namespace {

std::string lengthText(int32_t ms) { return ms < 0 ? "none" : formatLength(ms); }

std::string endingText(const song::SongEnding& ending) {
  if (!song::songsEnd(ending)) return "endless";
  return std::to_string(ending.loopCount) + (ending.loopCount == 1 ? " pass" : " passes") +
         " of the loop, " + std::to_string(ending.fadeSeconds) + " s fade";
}

// "yes, loop from 0:01.500", "no", or "yes, loop offset outside the stream".
std::string loopText(const SongFileFacts& facts) {
  if (!facts.loops) return "no";
  if (facts.loopMs < 0) return "yes, loop offset outside the stream";
  return "yes, loop from " + formatLength(facts.loopMs);
}

// "10/1000 s"
std::string tickText(const SongFileFacts& facts) {
  return std::to_string(facts.tickNumerator) + "/" + std::to_string(facts.tickDenominator) + " s";
}

// One line a device and one a tag.
std::string layoutLines(const SongFileFacts& facts) {
  std::string lines = "version: " + std::to_string(facts.version) + "\ntick: " + tickText(facts) + "\n";
  for (const DeviceFacts& device : facts.devices) {
    char panning[24] = "";
    if (device.panning != 0) std::snprintf(panning, sizeof panning, ", panning 0x%02X", device.panning);
    lines += "device: " + device.name + ", " + std::to_string(device.clock) + " Hz" + panning +
             (device.variant.empty() ? "" : ", " + device.variant + " version") +
             (device.skipped ? ", skipped" : "") + "\n";
  }
  for (const auto& tag : facts.tags) lines += "tag " + tag.first + ": " + tag.second + "\n";
  return lines;
}

std::string layoutJson(const SongFileFacts& facts) {
  std::string json = "\"version\": " + std::to_string(facts.version) +
                     ", \"tick\": " + jsonString(tickText(facts)) +
                     ", \"tick_numerator\": " + std::to_string(facts.tickNumerator) +
                     ", \"tick_denominator\": " + std::to_string(facts.tickDenominator) +
                     ", \"devices\": [";
  for (size_t i = 0; i < facts.devices.size(); ++i) {
    const DeviceFacts& device = facts.devices[i];
    json += std::string(i ? ", " : "") + "{\"type\": " + jsonString(device.name) +
            ", \"type_number\": " + std::to_string(device.type) +
            ", \"clock\": " + std::to_string(device.clock) +
            ", \"panning\": " + std::to_string(device.panning) +
            ", \"skipped\": " + (device.skipped ? "true" : "false") +
            (device.variant.empty() ? "" : ", \"variant\": " + jsonString(device.variant)) + "}";
  }
  json += "], \"tags\": {";
  for (size_t i = 0; i < facts.tags.size(); ++i) {
    json += std::string(i ? ", " : "") + jsonString(facts.tags[i].first) + ": " +
            jsonString(facts.tags[i].second);
  }
  return json + "}";
}

void printText(const std::string& file, const std::string& title, int lengthMs,
               const song::SongLengths& lengths, const song::SongEnding& ending,
               const SongFileFacts& facts, const LoudnessFigures& loudness, bool first) {
  std::printf(
      "%sfile: %s\ntitle: %s\nlength: %s\nlength_ms: %d\nfirst_pass: %s\nloop_length: %s\n"
      "ending: %s\nform: %s\nloops: %s\n%s%s",
      first ? "" : "\n", file.c_str(), ansiToUtf8(title).c_str(), formatLength(lengthMs).c_str(),
      lengthMs, lengthText(lengths.firstPassMs).c_str(), lengthText(lengths.loopMs).c_str(),
      endingText(ending).c_str(), facts.form.c_str(), loopText(facts).c_str(),
      layoutLines(facts).c_str(), loudness.lines.c_str());
}

// The file's name as a JSON member, and, when the name is not valid UTF-8 (its invalid bytes
// shown as U+FFFD there), its raw bytes escaped beside it.
std::string jsonFile(const std::string& file) {
  std::string member = "\"file\": " + jsonString(file);
  if (!isValidUtf8(file)) member += ", \"file_raw\": " + jsonString(escapedBytes(file));
  return member;
}

void printJson(const std::string& file, const std::string& title, int lengthMs,
               const song::SongLengths& lengths, const song::SongEnding& ending,
               const SongFileFacts& facts, const LoudnessFigures& loudness) {
  const std::string loopLength = lengths.loopMs < 0 ? "null" : std::to_string(lengths.loopMs);
  const std::string loopStart = facts.loopMs < 0 ? "null" : std::to_string(facts.loopMs);
  std::printf(
      "{%s, \"title\": %s, \"length\": %s, \"length_ms\": %d, "
      "\"first_pass_ms\": %d, \"loop_length_ms\": %s, \"loop_count\": %d, "
      "\"fade_seconds\": %d, \"form\": %s, \"loops\": %s, \"loop_ms\": %s, %s%s}\n",
      jsonFile(file).c_str(), jsonString(ansiToUtf8(title)).c_str(),
      jsonString(formatLength(lengthMs)).c_str(), lengthMs, lengths.firstPassMs,
      loopLength.c_str(), ending.loopCount, song::songsEnd(ending) ? ending.fadeSeconds : 0,
      jsonString(facts.form).c_str(), facts.loops ? "true" : "false", loopStart.c_str(),
      layoutJson(facts).c_str(), loudness.json.c_str());
}

void printJsonError(const std::string& file, const SongFileFacts& facts) {
  std::printf("{%s, \"error\": %s, \"detail\": %s}\n", jsonFile(file).c_str(),
              jsonString(problemText(facts.problem)).c_str(), jsonString(facts.detail).c_str());
}

}  // namespace

int runInfo(ModuleHost& host, const PlayerOptions& options) {
  int status = 0;
  bool first = true;
  for (const std::string& file : options.files) {
    QueriedSong song;
    if (!querySong(options, file, song)) {
      if (options.json && !options.quiet) printJsonError(file, song.facts);
      status = 1;
      continue;
    }
    const song::SongLengths& lengths = song.facts.lengths;
    LoudnessFigures loudness;
    if (options.loudness && !measureSongLoudness(host, options, file, song, loudness)) {
      status = 1;
      continue;
    }
    if (options.quiet) continue;
    if (options.json) {
      printJson(file, song.title, song.lengthMs, lengths, options.ending, song.facts, loudness);
    } else {
      printText(file, song.title, song.lengthMs, lengths, options.ending, song.facts, loudness,
                first);
      first = false;
    }
  }
  if (!standardOutputWritten()) status = 1;
  return status;
}

}  // namespace player
