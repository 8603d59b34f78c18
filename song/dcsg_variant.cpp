// The DCSG's version from a song's system tag (see the header).
#include "song/dcsg_variant.h"

#include <string_view>

namespace song {

sn76489::MachineVariant dcsgVariantOfTags(const S98TagBlock* tags) {
  S98Tag system;
  if (tags == nullptr || !findS98TagValue(*tags, "system", system)) {
    return sn76489::variantForSystem(std::string_view());
  }
  return sn76489::variantForSystem(std::string_view(system.value, system.valueLength));
}

sn76489::MachineVariant dcsgVariantOfSong(const Song& song) {
  S98TagBlock tags;
  return dcsgVariantOfTags(findS98Tags(song, tags) ? &tags : nullptr);
}

}  // namespace song
