// The private-profile stand-ins: reading a key's text and number, and writing a key, each as a
// table of settings files before and after.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "scratch_folder.h"

namespace {

// The names in a folder, sorted.
std::vector<std::string> entriesOf(const std::string& path) {
  // directory_iterator gives entries in no set order, so the names are sorted to let tests compare
  // them with a literal list. It doesn't descend into subfolders and leaves out "." and "..".
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct ReadCase {
  // Also becomes part of the test's name, so two rows must still differ once blanks and
  // punctuation have turned into '_'.
  const char* name;
  const char* file;  // null: no file at all
  const char* section;
  const char* key;
  // Passed on as the buffer size; it must not exceed 64, the length of the array in the test body.
  DWORD size;
  const char* expected;
};

// The default handed in is the fixed text "default", so a row expecting it means the key was not
// found, while "" means it was found empty. Sizes count the terminator: size 5 leaves "abcd" of
// "abcdefgh", and size 4 leaves "def" of the default.
const ReadCase kReadCases[] = {
    {"absent file", nullptr, "OMBRIX", "Key", 64, "default"},
    {"absent section", "[Other]\nKey=1\n", "OMBRIX", "Key", 64, "default"},
    {"absent key", "[OMBRIX]\nOther=1\n", "OMBRIX", "Key", 64, "default"},
    {"key only in another section", "[A]\nKey=1\n[OMBRIX]\nX=2\n", "OMBRIX", "Key", 64, "default"},
    {"names without regard to case", "[ombrix]\nkEY=value\n", "OMBRIX", "Key", 64, "value"},
    {"blanks around names and value", "  [ OMBRIX ]  \r\n\t Key =  a b  \r\n", "OMBRIX", "Key", 64,
     "a b"},
    {"empty value is not the default", "[OMBRIX]\nKey=\n", "OMBRIX", "Key", 64, ""},
    {"matching quotes removed", "[OMBRIX]\nKey=\"/x y/\"\n", "OMBRIX", "Key", 64, "/x y/"},
    {"comment line is no key", "[OMBRIX]\n;Key=1\n", "OMBRIX", "Key", 64, "default"},
    {"value cut to size minus one", "[OMBRIX]\nKey=abcdefgh\n", "OMBRIX", "Key", 5, "abcd"},
    {"default cut to size minus one", nullptr, "OMBRIX", "Key", 4, "def"},
    {"last line without line ending", "[OMBRIX]\nKey=end", "OMBRIX", "Key", 64, "end"},
};

class ProfileRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, GivesTheValueOrTheDefault) {
  const ReadCase& c = GetParam();
  ScratchFolder folder;
  const std::string ini = folder.file("plugin.ini");
  if (c.file != nullptr) writeWholeFile(ini, c.file);
  char returned[64];
  // With no zero byte in the array beforehand, the terminator that ends the compared string has to
  // come from the call.
  std::fill(std::begin(returned), std::end(returned), 'x');
  DWORD length = GetPrivateProfileStringA(c.section, c.key, "default", returned, c.size, ini.c_str());
  EXPECT_STREQ(returned, c.expected);
  // The length is that of the text as cut, without the terminator: 4 for "abcdefgh" read with size
  // 5.
  EXPECT_EQ(length, std::string(c.expected).size());
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileRead, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<ReadCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             // googletest accepts only letters, digits and '_' here, so "absent
                             // file" becomes "absent_file". The cast is needed because isalnum is
                             // undefined for negative char values.
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// Size 0 leaves no room even for a terminator, so the buffer keeps its "abc" and the length is 0
// although a default was given.
TEST(ProfileRead, ZeroSizeWritesNothing) {
  char returned[4] = "abc";
  EXPECT_EQ(GetPrivateProfileStringA("S", "K", "default", returned, 0, "/nonexistent/plugin.ini"),
            0u);
  EXPECT_STREQ(returned, "abc");
}

TEST(ProfileInt, ReadsLeadingDigitsAndHoldsHugeValuesAtTheEnds) {
  struct Case {
    const char* value;  // null: key absent
    int expected;
  };
  // An empty value counts as absent and gives the default 99, unlike the text read, which returns
  // it as "". A value with no leading digits, such as "abc" or "-", gives 0 instead. Numbers
  // beyond int stop at INT_MAX or INT_MIN rather than wrapping.
  const Case cases[] = {
      {"12", 12},           {"-10", -10},          {"+5", 5},
      {"7abc", 7},          {"abc", 0},            {"-", 0},
      {" 42 ", 42},         {"", 99},              {nullptr, 99},
      {"2147483647", INT_MAX}, {"99999999999", INT_MAX}, {"-2147483648", INT_MIN},
      {"-99999999999", INT_MIN}, {"000123", 123},
  };
  ScratchFolder folder;
  const std::string ini = folder.file("plugin.ini");
  for (const Case& c : cases) {
    // The same path is rewritten for each case, so a reader that held on to earlier contents would
    // return the previous case's number.
    writeWholeFile(ini, c.value ? std::string("[OMBRIX]\nVolumeFM=") + c.value + "\n" : "[OMBRIX]\n");
    // The Windows function returns an unsigned number; the cast brings negative values back,
    // 4294967286 becoming -10. Section and key are asked for in lower case to check that case is
    // ignored here too.
    EXPECT_EQ(int(GetPrivateProfileIntA("ombrix", "volumefm", 99, ini.c_str())), c.expected)
        << "value " << (c.value ? c.value : "(absent)");
  }
}

struct WriteCase {
  const char* name;
  const char* before;  // null: no file
  const char* after;
};

// Each row writes VolumeFM=0 into section OMBRIX, and the result is compared byte for byte. A new
// section is set off by a blank line; a new key goes above the blank line that ends its section.
// On replacement the indent and the key's spelling stay but the blanks around '=' go: "  volumefm
// = 7" becomes "  volumefm=0".
const WriteCase kWriteCases[] = {
    {"creates the file", nullptr, "[OMBRIX]\nVolumeFM=0\n"},
    {"appends a new section after the others", "; settings\n[Other]\na=1\n",
     "; settings\n[Other]\na=1\n\n[OMBRIX]\nVolumeFM=0\n"},
    {"adds the key after the section's last entry", "[OMBRIX]\nA=1\n\n[Next]\nb=2\n",
     "[OMBRIX]\nA=1\nVolumeFM=0\n\n[Next]\nb=2\n"},
    {"replaces the value keeping the key's spelling", "[ombrix]\n  volumefm = 7\nX=1\n",
     "[ombrix]\n  volumefm=0\nX=1\n"},
    {"keeps the file's line endings", "[OMBRIX]\r\nA=1\r\n", "[OMBRIX]\r\nA=1\r\nVolumeFM=0\r\n"},
    {"ends an unterminated last line", "[OMBRIX]\nA=1", "[OMBRIX]\nA=1\nVolumeFM=0\n"},
    {"empty section", "[OMBRIX]\n[Next]\n", "[OMBRIX]\nVolumeFM=0\n[Next]\n"},
};

class ProfileWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, SetsTheKeyAndKeepsEveryOtherLine) {
  const WriteCase& c = GetParam();
  ScratchFolder folder;
  const std::string ini = folder.file("plugin.ini");
  if (c.before != nullptr) writeWholeFile(ini, c.before);
  // Success is any nonzero value, so the check is against 0 and not for 1.
  EXPECT_NE(WritePrivateProfileStringA("OMBRIX", "VolumeFM", "0", ini.c_str()), 0);
  EXPECT_EQ(readWholeFile(ini), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileWrite, testing::ValuesIn(kWriteCases),
                         [](const testing::TestParamInfo<WriteCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

TEST(ProfileWrite, WrittenValuesReadBack) {
  ScratchFolder folder;
  const std::string ini = folder.file("plugin.ini");
  WritePrivateProfileStringA("OMBRIX", "VolumeFM", "-100", ini.c_str());
  WritePrivateProfileStringA("OMBRIX", "RhythmWaveFilePath", "/kit/", ini.c_str());
  // The second write of VolumeFM replaces its line where it stands, ahead of the later key, and
  // the shorter "5" must leave nothing of "-100" behind.
  WritePrivateProfileStringA("OMBRIX", "VolumeFM", "5", ini.c_str());
  char text[32];
  GetPrivateProfileStringA("OMBRIX", "RhythmWaveFilePath", "", text, sizeof text, ini.c_str());
  EXPECT_STREQ(text, "/kit/");
  EXPECT_EQ(int(GetPrivateProfileIntA("OMBRIX", "VolumeFM", 0, ini.c_str())), 5);
  EXPECT_EQ(readWholeFile(ini), "[OMBRIX]\nVolumeFM=5\nRhythmWaveFilePath=/kit/\n");
}

TEST(ProfileWrite, FailsInAMissingFolderAndLeavesNothingBehind) {
  ScratchFolder folder;
  // file() only joins the names, so the folder "missing" does not exist when the write is tried.
  const std::string ini = folder.file("missing/plugin.ini");
  EXPECT_EQ(WritePrivateProfileStringA("OMBRIX", "VolumeFM", "0", ini.c_str()), 0);
  EXPECT_FALSE(fileExists(folder.file("missing")));
}

// The settings file is changed where it lies: through a symbolic link (here a relative one into
// a folder of its own) the target changes, keeping its mode, the link stays a link, and nothing
// else is left in either folder.
TEST(ProfileWrite, WritesThroughASymbolicLinkToItsTarget) {
  ScratchFolder folder;
  ASSERT_EQ(mkdir(folder.file("real").c_str(), 0700), 0);
  const std::string target = folder.file("real/settings.ini");
  const std::string ini = folder.file("plugin.ini");
  writeWholeFile(target, "; mine\r\n[OMBRIX]\r\nVolumeFM=3\r\n");
  // chmod sets the mode exactly, whatever the umask. 0640 differs from the usual 0644 and 0600 of
  // new files, so a target replaced without carrying over its mode would show.
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  // A relative link is resolved from the folder that holds it, not from the process's working
  // directory.
  ASSERT_EQ(symlink("real/settings.ini", ini.c_str()), 0);
  EXPECT_NE(WritePrivateProfileStringA("OMBRIX", "VolumeFM", "0", ini.c_str()), 0);
  // The first write replaces a key and this one adds one; it also goes through the link again, so
  // the link must have survived the first.
  EXPECT_NE(WritePrivateProfileStringA("OMBRIX", "VolumeSSG", "-2", ini.c_str()), 0);
  struct stat link;
  // lstat looks at the link itself; stat would follow it and report the target's regular file.
  ASSERT_EQ(lstat(ini.c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(readWholeFile(target), "; mine\r\n[OMBRIX]\r\nVolumeFM=0\r\nVolumeSSG=-2\r\n");
  struct stat info;
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(entriesOf(folder.path()), (std::vector<std::string>{"plugin.ini", "real"}));
  EXPECT_EQ(entriesOf(folder.file("real")), (std::vector<std::string>{"settings.ini"}));
}

// A read-only file is left alone, even for a process that could write it anyway, and what it
// holds still reads.
TEST(ProfileWrite, LeavesAReadOnlyFileAlone) {
  ScratchFolder folder;
  const std::string ini = folder.file("plugin.ini");
  writeWholeFile(ini, "[OMBRIX]\nVolumeFM=3\n");
  ASSERT_EQ(chmod(ini.c_str(), 0444), 0);
  EXPECT_EQ(WritePrivateProfileStringA("OMBRIX", "VolumeFM", "0", ini.c_str()), 0);
  // Replacing a present key and adding a new one must both be refused.
  EXPECT_EQ(WritePrivateProfileStringA("OMBRIX", "VolumeSSG", "0", ini.c_str()), 0);
  EXPECT_EQ(readWholeFile(ini), "[OMBRIX]\nVolumeFM=3\n");
  EXPECT_EQ(int(GetPrivateProfileIntA("OMBRIX", "VolumeFM", 0, ini.c_str())), 3);
  struct stat info;
  ASSERT_EQ(stat(ini.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0444u);
}

// A FIFO, a folder or a file of more than 1 MiB named like the settings file reads as no file
// and is never written, and none blocks the caller; a file of exactly 1 MiB reads.
TEST(Profile, AFifoAFolderOrAHugeFileIsNoSettingsFile) {
  ScratchFolder folder;
  const std::string fifo = folder.file("plugin.ini");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string directory = folder.file("folder.ini");
  ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
  // The closing ';' opens a comment line, so the padding up to 1048576 bytes is ignored and
  // VolumeFM=5 can still be found.
  std::string text = "[OMBRIX]\nVolumeFM=5\n;";
  text.resize(1 << 20, 'x');
  const std::string largest = folder.file("largest.ini");
  writeWholeFile(largest, text);
  EXPECT_EQ(int(GetPrivateProfileIntA("OMBRIX", "VolumeFM", 7, largest.c_str())), 5);
  const std::string huge = folder.file("huge.ini");
  // One byte more, 1048577, puts the file over the limit with otherwise equal contents.
  writeWholeFile(huge, text + "x");
  for (const std::string& ini : {fifo, directory, huge}) {
    char returned[16];
    GetPrivateProfileStringA("OMBRIX", "VolumeFM", "default", returned, sizeof returned,
                             ini.c_str());
    EXPECT_STREQ(returned, "default") << ini;
    EXPECT_EQ(int(GetPrivateProfileIntA("OMBRIX", "VolumeFM", 7, ini.c_str())), 7) << ini;
    EXPECT_EQ(WritePrivateProfileStringA("OMBRIX", "VolumeFM", "0", ini.c_str()), 0) << ini;
  }
  struct stat info;
  // A refused write must not have put a regular file in the FIFO's place.
  ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(readWholeFile(huge), text + "x");
}

// Processes writing one key at once, each a value of another length, while every one of them
// reads the file after each write: each read finds the file whole, the user's lines before and
// after the key as they were (a file written in place is cut short now and then by a writer
// that truncates it to its own, shorter text, and its last lines are lost).
TEST(ProfileWrite, WritersAtOnceNeverLeaveAFileHalfWritten) {
  ScratchFolder folder;
  const std::string ini = folder.file("plugin.ini");
  const std::string before = "; mine\n[OMBRIX]\nVolumeFM=-7\n";
  const std::string after = "\n[Mine]\nNote=keep me\n";
  // The key is there from the start, so each write replaces a line between the two texts that must
  // survive.
  writeWholeFile(ini, before + "Shared=0" + after);
  constexpr int kWriters = 8;
  // The pipe is a starting gate: nothing is ever written to it, and the children's reads return
  // only when the last write end is closed.
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> writers;
  for (int writer = 0; writer < kWriters; ++writer) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A child that kept its own copy of the write end would never see end of file and would wait
      // forever.
      close(start[1]);
      char go;
      // End of file gives 0 and ends the loop; an interrupted read gives -1 and is tried again.
      while (read(start[0], &go, 1) < 0) {
      }
      // Lengths run from 1 for writer 0 to 281 for writer 7, in letters 'a' to 'h'.
      const std::string value(size_t(1 + writer * 40), char('a' + writer));
      int broken = 0;
      for (int i = 0; i < 200; ++i) {
        WritePrivateProfileStringA("OMBRIX", "Shared", value.c_str(), ini.c_str());
        const std::string text = readWholeFile(ini);
        // The size test comes before the subtraction, which would wrap around for a text shorter
        // than the closing lines.
        if (text.compare(0, before.size(), before) != 0 || text.size() < after.size() ||
            text.compare(text.size() - after.size(), after.size(), after) != 0) {
          ++broken;
        }
      }
      // _exit ends the child here; returning from the test body would run the folder's destructor
      // while other writers still use it.
      _exit(broken == 0 ? 0 : 1);
    }
    writers.push_back(child);
  }
  close(start[0]);
  // Closing the parent's write end after the last fork releases the writers together.
  close(start[1]);
  int failed = 0;
  for (const pid_t writer : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    // The exit code has meaning only after a normal exit, so a writer ended by a signal is counted
    // as failed too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }
  EXPECT_EQ(failed, 0) << "writers that read a broken file";
}

}  // namespace
