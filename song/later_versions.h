// The module-wide choice of which S98 versions the loader reads: version 0 alone (the default),
// or versions 1 to 3 as well. Set once while the host initialises the module, before any song is
// loaded; defined here, so that the set-up that writes it and the loader need no library of each
// other's.
#pragma once
#include <atomic>

namespace song {

inline std::atomic<bool> laterVersionsSetting{false};

inline void setLaterVersionsRead(bool on) {
  laterVersionsSetting.store(on, std::memory_order_relaxed);
}
inline bool laterVersionsRead() { return laterVersionsSetting.load(std::memory_order_relaxed); }

}  // namespace song
