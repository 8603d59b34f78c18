// The song's tags as a render writes them into its file: FLAC's Vorbis comments and the WAV
// file's INFO chunk. The usual S98 tags take the names players look for (game is the album, year
// the date); every other tag keeps its own name, upper-cased, in the comments, which have room
// for any name. A file without a tag block gives the title its header names. Text is UTF-8
// whatever the song's code page.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "player/song_file.h"

namespace player {

struct OutputTag {
  std::string name;    // the Vorbis comment's field name: TITLE, ARTIST, ALBUM, ..., S98BY, ...
  const char* infoId;  // the WAV INFO chunk's id (INAM, IART, ...), or null where it has none
  std::string value;   // UTF-8, never empty
};
using OutputTags = std::vector<OutputTag>;

// The program that wrote a file, as its ENCODER comment and ISFT entry name it.
extern const char kEncoderName[];

// Bounds on what a file is given, so that its size stays bounded whatever a tag block holds:
// the first tags up to this many, each value cut (at a character) to this many bytes.
constexpr size_t kMostOutputTags = 256;
constexpr size_t kLongestOutputTagValue = 16384;

OutputTags outputTagsOf(const SongFileFacts& facts);

}  // namespace player
