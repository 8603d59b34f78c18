// The input-module record: its fixed members, the extension list's bytes, the entries that do
// nothing, and the about box.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/in_module.h"

using namespace host;

namespace {

TEST(InModule, ExportGivesTheSameRecordWithItsFixedMembers) {
  In_Module* record = winampGetInModule2();
  // Asking twice and comparing pointers shows that the export hands out one shared record, so
  // hooks a host stores in it are still there at the next call.
  ASSERT_EQ(record, winampGetInModule2());
  EXPECT_EQ(record->version, 0x100);
  EXPECT_STREQ(record->description, "Ombrix v0.3 (x86)");
  EXPECT_EQ(record->is_seekable, 1);
  EXPECT_EQ(record->UsesOutputPlug, 1);
  // FileExtensions is a run of NUL-ended strings closed by an empty one, so it is compared with
  // memcmp; a string compare would stop after "S98" and miss the rest.
  const char expected[] = "S98\0T98 sound log file (*.S98)\0";  // and the literal's own NUL
  EXPECT_EQ(std::memcmp(record->FileExtensions, expected, sizeof expected), 0);
  // "S98" and its NUL take 4 bytes, the description and its NUL 27, and the literal's own NUL 1,
  // which makes 32.
  EXPECT_EQ(sizeof expected, 32u);
}

TEST(InModule, EveryModuleEntryIsFilledIn) {
  const In_Module& r = *winampGetInModule2();
  // The entries have different signatures, so each is cast to a plain pointer to fit one array.
  // The list is kept by hand: an entry added to the record is checked only once it is added here
  // too.
  const void* entries[] = {
      reinterpret_cast<const void*>(r.Config),        reinterpret_cast<const void*>(r.About),
      reinterpret_cast<const void*>(r.Init),          reinterpret_cast<const void*>(r.Quit),
      reinterpret_cast<const void*>(r.GetFileInfo),   reinterpret_cast<const void*>(r.InfoBox),
      reinterpret_cast<const void*>(r.IsOurFile),     reinterpret_cast<const void*>(r.Play),
      reinterpret_cast<const void*>(r.Pause),         reinterpret_cast<const void*>(r.UnPause),
      reinterpret_cast<const void*>(r.IsPaused),      reinterpret_cast<const void*>(r.Stop),
      reinterpret_cast<const void*>(r.GetLength),     reinterpret_cast<const void*>(r.GetOutputTime),
      reinterpret_cast<const void*>(r.SetOutputTime), reinterpret_cast<const void*>(r.SetVolume),
      reinterpret_cast<const void*>(r.SetPan),        reinterpret_cast<const void*>(r.EQSet),
  };
  for (const void* entry : entries) EXPECT_NE(entry, nullptr);
}

// A host passes its equaliser on whenever it changes; the module takes it and plays on as before.
TEST(InModule, EQSetTakesTheHostsEqualiserAndChangesNothing) {
  In_Module& r = *winampGetInModule2();
  // This copies the whole record, so the comparison below notices a change to any entry, not only
  // to EQSet.
  const In_Module before = r;
  char bands[10] = {0, 63, 31, 31, 31, 31, 31, 31, 31, 31};
  r.EQSet(1, bands, 0);
  r.EQSet(0, bands, 63);
  EXPECT_EQ(std::memcmp(&before, &r, sizeof r), 0);
}

TEST(InModule, InfoBoxAndIsOurFileAnswerZero) {
  const In_Module& r = *winampGetInModule2();
  // Zero is expected even for names with the listed extension, in either case, and for an empty
  // name.
  for (const char* name : {"", "song.s98", "SONG.S98", "/no/such/file.s98"}) {
    EXPECT_EQ(r.InfoBox(name, nullptr), 0);
    EXPECT_EQ(r.IsOurFile(name), 0);
  }
}

TEST(InModule, AboutShowsThreeParagraphsOfCredits) {
  const std::string text = kAboutText;
  EXPECT_EQ(text,
            "M88 - PC-88 Emulator | FM Sound Generator - Core Unit\n"
            "\tOur own YM2608 emulator takes its place: (C) 2026 the Ombrix project\n"
            "\n"
            "ZLIB 1.1.3\n"
            "\t(C) 1995-2022 Jean-loup Gailly and Mark Adler\n"
            "\n"
            "Ombrix\n"
            "\t(C) 2026 the Ombrix project\n"
            "\t\tmailto:ombrix@users.invalid\n"
            "\t\thttp://ombrix.invalid/");
  // Capture has to begin before About runs, because the box's text is read back from stderr, with
  // the description in brackets as its heading line.
  testing::internal::CaptureStderr();
  winampGetInModule2()->About(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Ombrix v0.3 (x86)]\n" + text + "\n");
}

}  // namespace
