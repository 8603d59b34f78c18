// The player's own look at an S98 file, apart from the module: which outer form it has (plain,
// gzip, tar.gz, zlib image), whether it loops, and, for a file the module will not read, what
// is wrong with it, so that the player can name the fault.
#pragma once
#include <string>

#include <cstdint>
#include <utility>
#include <vector>

namespace player {

enum class FileProblem { none, cannotOpen, notS98, damagedCompressedData, tooLarge };

struct DeviceFacts {
  uint32_t type;
  std::string name;  // "OPNA (YM2608)", ...
  uint32_t clock;
  uint32_t panning;
  bool skipped;  // not emulated (or at a clock the module does not play): its writes are skipped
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
  // The layout, as the module reads it:
  uint32_t version = 0;
  uint32_t tickNumerator = 10, tickDenominator = 1000;  // one tick in seconds
  std::vector<DeviceFacts> devices;
  // Name and value in UTF-8, in file order; of names repeated (in any ASCII case), the first.
  std::vector<std::pair<std::string, std::string>> tags;
};

// Opens the file through the loader's own reader (song/s98_image.h), within the same bounds, so
// that its form and faults are told by the loader's rules: gzip by its magic, a tar archive by
// "S98" at offset 512 of the gzip content, a zlib image by a non-zero inflatedSize field, which
// is inflated through to its checks. The command stream is walked from its start to its end as
// replay walks it, timing where the loop begins. Versions 1 to 3 are read too while the player
// reads them (setInspectLaterVersions): their tick, devices and tags are
// given, and their stream walked in their ticks.
SongFileFacts inspectSongFile(const std::string& path);
// Whether inspectSongFile reads versions 1 to 3 as the player's module is told to (on unless
// --strict); set once, before any file is inspected.
void setInspectLaterVersions(bool on);

// The problem's words as the player prints them: "cannot open", "not an S98 file", ...
const char* problemText(FileProblem problem);

}  // namespace player
