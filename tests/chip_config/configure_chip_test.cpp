// configureChip: the module folder, plugin.ini read and written back, and what the chip is
// handed, in order.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "../platform/scratch_folder.h"
#include "chip/configure_chip.h"
#include "recording_chip_setup.h"
#include "song/song_settings.h"

using namespace chip;
using namespace song;

namespace {

using Calls = std::vector<std::string>;

// The whole sequence one set-up must give. The tests compare it as a list, so a missing, extra or
// misplaced call fails as well as a wrong argument. The volumes are the amounts the chip gets,
// with the sign already turned from the file's.
Calls expectedCalls(const std::string& rhythmFolder, const std::string& fm,
                    const std::string& ssg, const std::string& rhythm, const std::string& adpcm) {
  Calls calls = {"init(3993600, 44100, 1, " + rhythmFolder + ")", "fm(" + fm + ")",
                 "ssg(" + ssg + ")", "rhythmTotal(" + rhythm + ")"};
  // The six rhythm instruments get 20 each, whatever the file says; only the rhythm total follows
  // a setting.
  for (int i = 0; i < 6; ++i) calls.push_back("rhythm(" + std::to_string(i) + ", 20)");
  calls.push_back("adpcm(" + adpcm + ")");
  return calls;
}

// Each test gets a fresh folder, recorder and settings. The recorder only appends, so a test that
// configures more than once clears the calls in between.
class ConfigureChip : public testing::Test {
 protected:
  std::string ini() const { return folder.file("plugin.ini"); }
  // The set-up from `moduleFolder`, into the recording chip and the song settings.
  void configure(const std::string& moduleFolder) {
    configureChipFromFolder(&chip.setup, moduleFolder.c_str(), &songSettings);
  }
  ScratchFolder folder;
  RecordingChipSetup chip;
  SongSettings songSettings = {{-1, -1}, true};  // nothing like what any file gives
};

// The song-ending keys follow the chip's, with their endless defaults, and then the choice of
// S98 versions, off.
const char kEndingKeys[] = "LoopCount=0\nFadeSeconds=8\nReadLaterVersions=0\n";

// With no plugin.ini in the folder, the module folder itself becomes the rhythm path. The loop
// count starts at -1 here, so reading 0 afterwards shows that the default was stored.
TEST_F(ConfigureChip, FirstStartWritesTheSectionWithEveryKeyInOrder) {
  configure(folder.path());
  EXPECT_EQ(readWholeFile(ini()), "[OMBRIX]\nRhythmWaveFilePath=" + folder.path() +
                                      "\nVolumeFM=0\nVolumeSSG=0\nVolumeRHYTHM=0\nVolumeADPCM=0\n" +
                                      kEndingKeys);
  EXPECT_EQ(songSettings.ending.loopCount, 0);
  EXPECT_EQ(chip.calls, expectedCalls(folder.path(), "0", "0", "0", "0"));
}

// Text is read as far as it is a number: "7abc" gives 7, reaches the chip as -7 and is written
// back as 7, and "abc" gives 0. 99999999999 is held at 2147483647. -2147483648 has no positive
// counterpart in 32 bits, so the chip gets 2147483647 while the file keeps its own value.
TEST_F(ConfigureChip, VolumesAreNegatedForTheChipAndWrittenBackAsNumbers) {
  struct Case {
    const char* setting;
    const char* chipAmount;
    const char* writtenBack;
  };
  const Case cases[] = {
      {"-10", "10", "-10"},
      {"-100", "100", "-100"},  // the chip holds FM at +10 dB; the file keeps what was there
      {"10", "-10", "10"},
      {"192", "-192", "192"},
      {"7abc", "-7", "7"},
      {"abc", "0", "0"},
      {"", "0", "0"},
      {"99999999999", "-2147483647", "2147483647"},
      {"-2147483648", "2147483647", "-2147483648"},
  };
  for (const Case& c : cases) {
    // One set-up logs eleven calls; without this the second case would be compared with
    // twenty-two.
    chip.calls.clear();
    const std::string v = c.setting;
    writeWholeFile(ini(), "[OMBRIX]\nRhythmWaveFilePath=/kit/\nVolumeFM=" + v + "\nVolumeSSG=" + v +
                              "\nVolumeRHYTHM=" + v + "\nVolumeADPCM=" + v + "\n");
    configure(folder.path());
    const std::string w = c.writtenBack;
    EXPECT_EQ(chip.calls,
              expectedCalls("/kit/", c.chipAmount, c.chipAmount, c.chipAmount, c.chipAmount))
        << "setting " << c.setting;
    EXPECT_EQ(readWholeFile(ini()), "[OMBRIX]\nRhythmWaveFilePath=/kit/\nVolumeFM=" + w +
                                        "\nVolumeSSG=" + w + "\nVolumeRHYTHM=" + w +
                                        "\nVolumeADPCM=" + w + "\n" + kEndingKeys)
        << "setting " << c.setting;
  }
}

// Section and key names match in either case. The line found keeps its place and spelling but
// loses the spaces around "=", and the missing keys go in after it, ahead of the blank line before
// [Last].
TEST_F(ConfigureChip, KeepsOtherLinesAndAddsOnlyWhatIsMissing) {
  writeWholeFile(ini(), "; my settings\n[Other]\nx=1\n\n[ombrix]\nvolumessg = -40\n\n[Last]\ny=2\n");
  configure(folder.path());
  EXPECT_EQ(chip.calls, expectedCalls(folder.path(), "0", "40", "0", "0"));
  EXPECT_EQ(readWholeFile(ini()),
            "; my settings\n[Other]\nx=1\n\n[ombrix]\nvolumessg=-40\nRhythmWaveFilePath=" +
                folder.path() + "\nVolumeFM=0\nVolumeRHYTHM=0\nVolumeADPCM=0\n" + kEndingKeys +
                "\n[Last]\ny=2\n");
}

// The bounds act on the settings in effect, not on the file: a loop count of 5000 plays as
// kMostLoopCount and -3 as 0, yet the file still says 5000 and -3.
TEST_F(ConfigureChip, SongEndingIsReadBoundedAndWrittenBackAsRead) {
  struct Case {
    const char* loopCount;
    const char* fadeSeconds;
    SongEnding inEffect;
  };
  const Case cases[] = {
      {"2", "5", {2, 5}},
      {"1", "0", {1, 0}},
      {"-3", "-1", {0, 0}},
      {"5000", "99999", {kMostLoopCount, kMostFadeSeconds}},
      {"x", "y", {0, 0}},
  };
  for (const Case& c : cases) {
    writeWholeFile(ini(), std::string("[OMBRIX]\nLoopCount=") + c.loopCount +
                              "\nFadeSeconds=" + c.fadeSeconds + "\n");
    configure(folder.path());
    EXPECT_EQ(songSettings.ending.loopCount, c.inEffect.loopCount) << c.loopCount;
    EXPECT_EQ(songSettings.ending.fadeSeconds, c.inEffect.fadeSeconds) << c.fadeSeconds;
    const std::string file = readWholeFile(ini());
    // atoi gives the number expected back in the file, so "x" must have become 0.
    EXPECT_NE(file.find("LoopCount=" + std::to_string(std::atoi(c.loopCount)) + "\n"),
              std::string::npos)
        << file;
  }
}

// ReadLaterVersions: off unless the file turns it on, and written back as read.
TEST_F(ConfigureChip, ReadLaterVersionsFromTheFile) {
  struct Case {
    const char* fileLine;  // nullptr: no such key
    bool on;
    const char* writtenBack;
  };
  const Case cases[] = {
      {nullptr, false, "0"}, {"1", true, "1"}, {"0", false, "0"}, {"7", true, "7"}, {"x", false, "0"},
  };
  for (const Case& c : cases) {
    std::string text = "[OMBRIX]\n";
    if (c.fileLine != nullptr) text += std::string("ReadLaterVersions=") + c.fileLine + "\n";
    writeWholeFile(ini(), text);
    // Starting from the opposite value, the check below passes only if the set-up really stores
    // the flag.
    songSettings.laterVersions = !c.on;
    configure(folder.path());
    const std::string label = c.fileLine ? c.fileLine : "-";
    EXPECT_EQ(songSettings.laterVersions, c.on) << label;
    // The line breaks on both sides make this match a whole line, so "7" cannot pass as the start
    // of a longer number.
    EXPECT_NE(readWholeFile(ini()).find(std::string("\nReadLaterVersions=") + c.writtenBack + "\n"),
              std::string::npos)
        << label;
  }
}

// plugin.ini is neither read nor changed: its VolumeFM=4 would give fm(-4), but fm(0) is expected.
// The default rhythm path is still the module folder, not the folder of the named file.
TEST_F(ConfigureChip, FileNamedByTheEnvironmentStandsInForPluginIni) {
  ScratchFolder elsewhere;
  const std::string named = elsewhere.file("settings.ini");
  writeWholeFile(ini(), "[OMBRIX]\nVolumeFM=4\n");
  writeWholeFile(named, "[OMBRIX]\nVolumeSSG=6\nLoopCount=2\n");
  setenv("OMBRIX_SETTINGS", named.c_str(), 1);
  configure(folder.path());
  // The variable belongs to the whole process; left set, it would redirect the set-ups of later
  // tests.
  unsetenv("OMBRIX_SETTINGS");
  EXPECT_EQ(chip.calls, expectedCalls(folder.path(), "0", "-6", "0", "0"));
  EXPECT_EQ(songSettings.ending.loopCount, 2);
  EXPECT_EQ(readWholeFile(ini()), "[OMBRIX]\nVolumeFM=4\n");
  EXPECT_EQ(readWholeFile(named),
            "[OMBRIX]\nVolumeSSG=6\nLoopCount=2\nRhythmWaveFilePath=" + folder.path() +
                "\nVolumeFM=0\nVolumeRHYTHM=0\nVolumeADPCM=0\nFadeSeconds=8\nReadLaterVersions=0\n");
}

// A key that is present but empty stays empty and does not fall back to the module folder, and a
// path without a closing separator gets none added.
TEST_F(ConfigureChip, RhythmFolderIsUsedAsRead) {
  for (const std::string folderText : {"", "/no/separator", "/kit/"}) {
    chip.calls.clear();
    writeWholeFile(ini(), "[OMBRIX]\nRhythmWaveFilePath=" + folderText + "\n");
    configure(folder.path());
    ASSERT_FALSE(chip.calls.empty());
    EXPECT_EQ(chip.calls[0], "init(3993600, 44100, 1, " + folderText + ")");
    // Searching backwards from position 0 can match only at the start of the file, so this checks
    // the beginning and leaves the keys after it open.
    EXPECT_EQ(readWholeFile(ini()).rfind("[OMBRIX]\nRhythmWaveFilePath=" + folderText + "\n", 0),
              0u);
  }
}

TEST_F(ConfigureChip, SettingsAreUsedWhenTheFileCannotBeWritten) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root: every file can be written";
  writeWholeFile(ini(), "[OMBRIX]\nVolumeFM=3\n");
  chmod(ini().c_str(), 0444);
  // The folder is locked too, so the file cannot be replaced by a new one either. It is unlocked
  // after the set-up because files in it cannot be deleted otherwise.
  chmod(folder.path().c_str(), 0555);
  configure(folder.path());
  chmod(folder.path().c_str(), 0755);
  EXPECT_EQ(chip.calls, expectedCalls(folder.path(), "-3", "0", "0", "0"));
  EXPECT_EQ(readWholeFile(ini()), "[OMBRIX]\nVolumeFM=3\n");
}

// A module folder so long that plugin.ini's path would not fit: nothing is read or written
// (a cut path would name another file) and the defaults apply.
TEST_F(ConfigureChip, FolderTooLongForThePathOfPluginIni) {
  std::string longFolder = folder.path();
  // Pads the folder to 252 characters with its separator, so plugin.ini's path would take 262. The
  // scratch path must be shorter than 252, as the subtraction is unsigned.
  longFolder += std::string(252 - longFolder.size() - 1, 'd') + "/";
  ASSERT_EQ(mkdir(longFolder.c_str(), 0755), 0);
  writeWholeFile(longFolder + "plugin.i", "untouched");
  configure(longFolder);
  EXPECT_EQ(chip.calls, expectedCalls(longFolder, "0", "0", "0", "0"));
  EXPECT_EQ(readWholeFile(longFolder + "plugin.i"), "untouched");
  EXPECT_FALSE(fileExists(longFolder + "plugin.ini"));
}

TEST(ModuleFolder, IsTheFolderOfTheModuleFileWithItsSeparator) {
  char folder[kPathCapacity];
  int anything;
  ASSERT_TRUE(findModuleFolder(&anything, folder));
  char executable[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
  ASSERT_GT(length, 0);
  // readlink writes no terminating zero, so the length it returns bounds the string.
  std::string expected(executable, size_t(length));
  expected.erase(expected.rfind('/') + 1);
  EXPECT_EQ(std::string(folder), expected);
}

// The file stays between cases, so each write must replace the number in place and not add a
// second line. INT32_MIN is included because its magnitude does not fit in an int32_t.
TEST(WriteIniNumber, WritesPlainDecimalText) {
  ScratchFolder folder;
  const std::string ini = folder.file("plugin.ini");
  const std::pair<int32_t, const char*> cases[] = {
      {0, "0"}, {7, "7"}, {-5, "-5"}, {1000, "1000"}, {INT32_MAX, "2147483647"},
      {INT32_MIN, "-2147483648"},
  };
  for (const auto& [value, text] : cases) {
    writeIniNumber("OMBRIX", "VolumeFM", value, ini.c_str());
    EXPECT_EQ(readWholeFile(ini), std::string("[OMBRIX]\nVolumeFM=") + text + "\n");
  }
}

}  // namespace
