// Whole-file reading and writing for the composer's programs. A file is written under a
// temporary name and renamed into place, so that a failed run leaves no partial file behind.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace compose {

bool readWholeFile(const std::string& path, std::vector<uint8_t>* bytes);
bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace compose
