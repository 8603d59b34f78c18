// A private folder for each fuzzing process, for the files that the loader and song information
// must be handed by name. It is removed when the process exits normally.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The folder, created on first use, with a trailing slash.
const std::string& scratchFolder();
// Writes bytes to a file in the scratch folder, replacing what it held; false on failure.
bool writeScratchFile(const std::string& path, const uint8_t* data, size_t size);
