// What the player tests look at in the files they write and read: songs written in a form, and
// rendered WAV files checked for their shape, sound, samples and INFO chunk, found by walking
// their chunks as any reader would.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ombrix_run.h"
#include "support/s98_writer.h"

// Where a WAV file's chunks are; 0 for a chunk it lacks.
struct WavChunks {
  size_t format = 0;  // the body of "fmt "
  size_t info = 0;    // the body of "LIST", when it is an INFO list
  size_t data = 0;    // the body of "data"
  uint32_t infoBytes = 0, dataBytes = 0;
};
WavChunks wavChunks(const std::vector<unsigned char>& wav);

// Checks that a file is a complete 44.1 kHz 16-bit stereo WAV, its sizes those of its bytes
// (data last), and returns its frame count.
int64_t wavFrames(const std::string& path);
bool hasSound(const std::string& path);
// The interleaved samples of a WAV file the player wrote.
std::vector<int16_t> wavSamples(const std::string& path);
// The entries of its INFO chunk, by id (INAM, ISFT, ...).
std::map<std::string, std::string> wavInfo(const std::string& path);

std::string writeSong(const ScratchFolder& folder, const std::string& name, const Bytes& image,
                      S98Form form = S98Form::plain);
