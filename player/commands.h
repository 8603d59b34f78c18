// The player's commands and the options they share. Each returns the process's exit status:
// 0 when every file was handled, 1 when any file failed (after the others were done).
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "player/audio_format.h"
#include "player/song_file.h"
#include "song/song_ending.h"

namespace player {

// Songs end by default in the player: two passes of the loop and an 8 s fade.
constexpr song::SongEnding kPlayerSongEnding = {2, 8};
constexpr int kMostJobs = 64;

struct PlayerOptions {
  std::string modulePath;          // the module library to load
  std::vector<std::string> files;  // the S98 files named on the command line
  std::string output;              // render: -o, a WAV file or a folder
  bool haveSeconds = false;        // render: --seconds given
  int64_t frames = 0;              // render: --seconds as 44.1 kHz frames
  bool haveStart = false;          // render: --start given
  int32_t startMs = 0;             // render: --start
  bool json = false;               // info: --json
  std::string audioDriver;         // play: --driver, the libao driver to use
  // render, play, info: how songs end, --loops and --fade; --strict: the module's own defaults
  song::SongEnding ending = kPlayerSongEnding;
  bool strict = false;
  int jobs = 1;             // render: -j, worker processes rendering at once
  bool progressBar = true;  // render: false with --no-progress
  std::vector<std::string> renderArguments;  // render: the options as given, for workers
  // A listener's options (listener_options.h):
  AudioFormat format = AudioFormat::wav;  // render: by -o's extension, or --format
  int flacLevel = 5;                      // render: --flac-level
  int32_t gainHundredthsDb = 0;           // render: --gain, in hundredths of a dB
  bool normalize = false;                 // render: --normalize
  int32_t normalizeHundredthsLufs = -1800;  // its target, in hundredths of a LUFS
  bool loudness = false;                  // info: --loudness
  bool quiet = false;                     // -q: nothing but errors on stdout and stderr
  bool noClobber = false;                 // render: -n, files already there are left alone
};

class ModuleHost;

int runRender(ModuleHost& host, const PlayerOptions& options);
// render -j: each file rendered by a worker process of its own, at most options.jobs at once.
int runRenderJobs(const PlayerOptions& options);
// Where a file's render goes: -o itself for one file, or a WAV named after the input inside the
// folder that -o names, or inside the current folder without -o. False, with the reason in
// error, when -o names a file and there are several inputs.
bool renderOutputPath(const PlayerOptions& options, const std::string& file, std::string& path,
                      std::string& error);
// renderOutputPath, and the path added to those claimed by earlier inputs of the run; when it
// cannot be had, an earlier input has it, or it names one of the run's inputs (by any name),
// says so on stderr and returns false.
bool claimOutputPath(const PlayerOptions& options, const std::string& file,
                     std::set<std::string>& claimed, std::string& path);
int runInfo(ModuleHost& host, const PlayerOptions& options);
int runPlay(ModuleHost& host, const PlayerOptions& options);

// One line on stderr naming the file and what is wrong with it.
void reportFileError(const std::string& file, const std::string& what, const std::string& detail);

// The song settings the player gives its module (module_settings.h): its song ending, and
// versions 1 to 3 unless --strict.
inline song::SongSettings moduleSongSettings(const PlayerOptions& options) { return {options.ending, !options.strict}; }

// What the player knows of a file: its own look at it, and the module's title and length.
struct QueriedSong {
  SongFileFacts facts;
  std::string title;
  int lengthMs = 0;
};

// Reads the file once for its facts and for what the module makes of it, its title and length
// (with moduleSongSettings); when the module could not read the file, reports on stderr what is
// wrong, named by the player's own look at the file, and returns false. For a file it reads,
// warns on stderr of what is odd about it (skipped devices, a stream cut off or cut short by the
// bound on a second's commands, a loop offset outside the stream), once, unless -q.
bool querySong(const PlayerOptions& options, const std::string& file, QueriedSong& song);

// The frames a render of the song takes (--seconds, or the rest of its length from --start),
// or -1, with the file reported, for a start past its end or a length beyond what a file holds.
int64_t framesFor(const PlayerOptions& options, const std::string& file, const QueriedSong& song);

class Progress;
class RenderSink;
enum class TakeResult { complete, failed, interrupted };
// Plays the file into the recording output, from --start when given, until `frames` frames
// have gone into the sink (silence after a song that ended before them), then stops it.
TakeResult recordTake(ModuleHost& host, const PlayerOptions& options, const std::string& file,
                      RenderSink& sink, int64_t frames, Progress& progress, std::string& error);

}  // namespace player
