// The player's own look at an S98 file, apart from the module: which outer form it has (plain,
// gzip, tar.gz, zlib image), whether it loops, and, for a file the module will not read, what
// is wrong with it, so that the player can name the fault.
#pragma once
#include <string>

#include <cstdint>
#include <utility>
#include <vector>

#include "song/song_info.h"
#include "song/song_settings.h"

namespace player {

enum class FileProblem { none, cannotOpen, notS98, badHeader, damagedCompressedData, tooLarge };

struct DeviceFacts {
  uint32_t type;
  std::string name;  // "OPNA (YM2608)", ...
  uint32_t clock;
  uint32_t panning;
  // Its writes are skipped: not emulated, at a clock the module does not play, or past the most
  // devices that play (pastMostPlaying).
  bool skipped;
  bool pastMostPlaying;
  // The version the chip plays as, where its entry does not say (the DCSG's noise): "Sega" or
  // "TI", with the machine of the system tag that chose it, or "(default)"; empty for the others.
  std::string variant;
};

struct SongFileFacts {
  FileProblem problem = FileProblem::none;
  std::string detail;  // what exactly is wrong, when problem is not none
  std::string form;    // "plain", "gzip", "tar.gz", "zlib image", "gzip, zlib image", ...
  bool loops = false;  // the header names a loop point
  // From a walk of the command stream, as replay takes it:
  int32_t loopMs = -1;          // where the loop starts; -1 without a loop or outside the stream
  bool loopOutsideStream = false;  // the loop offset is no command of the stream
  uint32_t loopOffset = 0;
  bool cutOff = false;  // the stream runs into the end of the file, without an end byte
  // The stream passes the most commands a second of song time may hold (song/command_stream.h)
  // in its first pass or the first pass of its loop, and ends there, at denseEndMs.
  bool tooDense = false;
  int32_t denseEndMs = -1;
  // The layout, as the module reads it:
  uint32_t version = 0;
  uint32_t tickNumerator = 10, tickDenominator = 1000;  // one tick in seconds
  std::vector<DeviceFacts> devices;
  // Name and value in UTF-8, in file order; of names repeated (in any ASCII case), the first.
  std::vector<std::pair<std::string, std::string>> tags;
  // A file without a tag block: the title its header names, in UTF-8; empty when it names none.
  std::string storedTitle;
  // The song the module would load from the file, with the settings it was inspected with:
  // whether it loads, and then its title as the module gives it (in the ANSI code page) and its
  // lengths.
  bool loads = false;
  std::string title;
  song::SongLengths lengths = {0, -1, 0};
};

// Opens the file through the loader's own reader (song/s98_image.h), within the same bounds, so
// that its form and faults are told by the loader's rules: gzip by its magic, a tar archive by
// "S98" at offset 512 of the gzip content, a zlib image by a non-zero inflatedSize field, which
// is inflated through to its checks. The command stream is walked from its start to its end as
// replay walks it, timing where the loop begins. Versions 1 to 3 are read too when the settings
// say so (as the player's module is told to, unless --strict): their tick, devices and tags are
// given, and their stream walked in their ticks. The file is read once: the song made from the
// same bytes gives the module's title and lengths.
SongFileFacts inspectSongFile(const std::string& path, const song::SongSettings& settings);

// The problem's words as the player prints them: "cannot open", "not an S98 file", ...
const char* problemText(FileProblem problem);

}  // namespace player
