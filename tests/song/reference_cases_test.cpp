// The shared reference cases through the song folder: each loads in every outer form, shows its
// case name as title and the length its index gives, and replays to its end in exactly that
// many frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "recording_chip.h"
#include "song/sequencer.h"
#include "song/song.h"
#include "song/song_info.h"
#include "support/s98_writer.h"
#include "support/shared_data.h"

using namespace song;

namespace {
// Case name to length in ms, from the index's rows "| `name` | 1.00 s | ...".
std::map<std::string, int32_t> indexedLengths() {
  // An index that cannot be opened yields no lines and an empty map, which the test's check for at
  // least 40 cases turns into a failure.
  std::ifstream index(sharedPath("reference/cases/INDEX.md"));
  std::map<std::string, int32_t> lengths;
  for (std::string line; std::getline(index, line);) {
    const size_t nameEnd = line.find("` | ");
    if (line.rfind("| `", 0) != 0 || nameEnd == std::string::npos) continue;
    unsigned seconds = 0;
    unsigned hundredths = 0;
    if (std::sscanf(line.c_str() + nameEnd + 4, "%u.%2u s |", &seconds, &hundredths) != 2) continue;
    // The name begins after the three characters that open the row. In "| `name` | 1.00 s |"
    // nameEnd is 7, so substr(3, 4) gives "name", and 1 and 00 give 1000 ms.
    lengths[line.substr(3, nameEnd - 3)] = int32_t(seconds * 1000 + hundredths * 10);
  }
  return lengths;
}

Bytes fileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST(ReferenceCases, LoadInEveryFormWithTitleLengthAndReplay) {
  REQUIRE_SHARED_DATA();
  const std::map<std::string, int32_t> lengths = indexedLengths();
  ASSERT_GE(lengths.size(), 40u);
  for (const auto& [name, lengthMs] : lengths) {
    SCOPED_TRACE(name);
    const std::string path = sharedPath("reference/cases/" + name + ".s98");
    const Bytes image = fileBytes(path);
    ASSERT_GE(image.size(), 28u);

    char title[256] = "";
    // No indexed length is negative, so a length left unset cannot pass for a measured one.
    int32_t measured = -1;
    ASSERT_EQ(getSongInfo(path.c_str(), title, sizeof title, &measured, kDefaultSongSettings), 1);
    EXPECT_EQ(title, name);
    EXPECT_EQ(measured, lengthMs);

    for (S98Form form : {S98Form::gzip, S98Form::tarGzip, S98Form::zlibImage}) {
      TempFile file = writeS98(image, form);
      Song* song = loadSong(file.path().c_str(), kDefaultSongSettings);
      ASSERT_NE(song, nullptr);
      // The loaded image may run on past the case's bytes, as from a tar archive, so only its
      // beginning is compared.
      ASSERT_GE(song->imageLength, image.size());
      EXPECT_TRUE(std::equal(image.begin(), image.end(), song->songImage));
      song->player.destroy(song);
    }

    // A new chip for each case starts framesMixed at zero. It has to outlive the song, which is
    // destroyed before the scope ends.
    RecordingChip recordingChip;
    Song* song = loadSong(path.c_str(), kDefaultSongSettings);
    ASSERT_NE(song, nullptr);
    recordingChip.handTo(song);
    song->player.start(song);
    int16_t block[1323 * 2];
    while (song->framesOwed != -1) song->player.render(song, block, 1323);
    EXPECT_EQ(song->player.position(song), lengthMs);
    // Ten milliseconds are 441 frames, so 1000 ms must mix 44100. Dividing first loses nothing, as
    // indexed lengths are whole hundredths of a second. The silence that fills the last block
    // after the end is not mixed by the chip and so is not counted.
    EXPECT_EQ(recordingChip.framesMixed, int64_t(lengthMs) / 10 * 441);
    song->player.destroy(song);
  }
}
}  // namespace
