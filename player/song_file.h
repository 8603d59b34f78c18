// The player's own look at an S98 file, apart from the module: which outer form it has (plain,
// gzip, tar.gz, zlib image), whether it loops, and, for a file the module will not read, what
// is wrong with it, so that the player can name the fault.
#pragma once
#include <string>

enum class FileProblem { none, cannotOpen, notS98, damagedCompressedData, tooLarge };

struct SongFileFacts {
  FileProblem problem = FileProblem::none;
  std::string detail;  // what exactly is wrong, when problem is not none
  std::string form;    // "plain", "gzip", "tar.gz", "zlib image", "gzip, zlib image", ...
  bool loops = false;  // the header names a loop point
};

// Reads the file whole through the module's own reader (song/file_content.h), within the same
// bound on its content, and tells its form as the loader does: gzip by its magic, a tar archive
// by "S98" at offset 512 of the gzip content, a zlib image by a non-zero inflatedSize field;
// zlib streams are inflated, piece by piece, through to their checks.
SongFileFacts inspectSongFile(const std::string& path);

// The problem's words as the player prints them: "cannot open", "not an S98 file", ...
const char* problemText(FileProblem problem);
