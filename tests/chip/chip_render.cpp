// S98 replay into the SoundChip for the chip tests (see the header).
#include "chip_render.h"

#include "song/command_stream.h"
#include "song/song.h"

using namespace song;

// Plays into the chip as the caller left it, with no init or reset here; the first end command
// stops the walk, so a loop is not repeated.
std::vector<int32_t> replayS98IntoChip(const std::string& path) {
  std::vector<int32_t> out;
  Song* song = loadSong(path.c_str(), kDefaultSongSettings);
  if (!song) return out;
  for (uint32_t offset = song->header.dataOffset;;) {
    StreamCommand command = readStreamCommand(song->songImage, song->imageLength, offset);
    if (command.kind == StreamCommandKind::end) break;
    if (command.kind == StreamCommandKind::write) {
      chipWrite(command.address, command.data);
    } else {
      // A wait of 3 ticks mixes 1323 frames and appends 2646 interleaved samples.
      std::vector<int32_t> frames = mixFrames(command.ticks * kFramesPerTick);
      out.insert(out.end(), frames.begin(), frames.end());
    }
    offset = command.next;
  }
  song->player.destroy(song);
  return out;
}
