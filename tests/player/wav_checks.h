// What the player tests look at in the files they write and read: songs written in a form, and
// rendered WAV files checked for their shape, sound and samples.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ombrix_run.h"
#include "support/s98_writer.h"

// Checks that a file is a complete 44.1 kHz 16-bit stereo WAV and returns its frame count.
int64_t wavFrames(const std::string& path);
bool hasSound(const std::string& path);
// The interleaved samples of a WAV file the player wrote.
std::vector<int16_t> wavSamples(const std::string& path);

std::string writeSong(const ScratchFolder& folder, const std::string& name, const Bytes& image,
                      S98Form form = S98Form::plain);
