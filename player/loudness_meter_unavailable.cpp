// The loudness meter of a player built without libebur128: none can be made, and the commands
// that need one refuse before they start.
#include "player/loudness_meter.h"

namespace player {

bool LoudnessMeter::available() { return false; }

LoudnessMeter::LoudnessMeter(bool, bool) {}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add(const int16_t*, size_t) {}

Loudness LoudnessMeter::result() const { return Loudness(); }

}  // namespace player
