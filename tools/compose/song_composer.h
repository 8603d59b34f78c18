// Turns a parsed Score into the register writes of a song and its S98 image.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "score.h"

namespace compose {

// False with `error` set when the score asks for something the chip cannot play.
bool composeSong(const Score& score, std::vector<uint8_t>* image, std::string* error);

}  // namespace compose
