// The player's commands and the options they share. Each returns the process's exit status:
// 0 when every file was handled, 1 when any file failed (after the others were done).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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
};

class ModuleHost;

int runRender(ModuleHost& host, const PlayerOptions& options);
int runInfo(ModuleHost& host, const PlayerOptions& options);
int runPlay(ModuleHost& host, const PlayerOptions& options);

// One line on stderr naming the file and what is wrong with it.
void reportFileError(const std::string& file, const std::string& what, const std::string& detail);

// Asks the module for a file's title and length; when it cannot read the file, reports on
// stderr what is wrong, named by the player's own look at the file, and returns false.
struct SongFileFacts;
bool querySong(ModuleHost& host, const std::string& file, SongFileFacts& facts, std::string& title,
               int& lengthMs);
