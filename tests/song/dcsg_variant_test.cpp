// The DCSG's version from a song's system tag: a machine the table knows gives its version; no
// tag, an unknown machine or a file without tags the Sega version.
#include <gtest/gtest.h>

#include "song/dcsg_variant.h"
#include "support/s98_later.h"
#include "support/s98_writer.h"

using namespace song;

namespace {

sn76489::Variant variantOf(const char* tags) {
  LaterLayout layout;
  layout.devices = {{16, 3579545, 0}};
  layout.hasTags = tags != nullptr;
  layout.tags = tags ? tags : "";
  TempFile file = writeS98(rewriteAsLater(S98Writer().wait(1).end().image(), layout));
  Song* song = loadSong(file.path().c_str(), SongSettings{kDefaultSongEnding, true});
  EXPECT_NE(song, nullptr);
  if (song == nullptr) return sn76489::kDefaultVariant;
  const sn76489::Variant variant = dcsgVariantOfSong(*song).variant;
  song->player.destroy(song);
  return variant;
}

TEST(DcsgVariant, FollowsTheSystemTag) {
  using sn76489::Variant;
  EXPECT_EQ(variantOf("title=x\nsystem=ColecoVision\n"), Variant::kTiDiscrete);
  EXPECT_EQ(variantOf("SYSTEM=Sega Master System\n"), Variant::kSegaIntegrated);
  EXPECT_EQ(variantOf("system=SC-3000\n"), Variant::kTiDiscrete);
  EXPECT_EQ(variantOf("system=PC-9801\n"), sn76489::kDefaultVariant);
  EXPECT_EQ(variantOf("title=no system\n"), sn76489::kDefaultVariant);
  EXPECT_EQ(variantOf(nullptr), sn76489::kDefaultVariant);
}

}  // namespace
