// GetFileInfo: the file named last, long names, and calls from several threads at once.
#include "host/file_info.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "host/module_state.h"
#include "song/song_folder.h"
#include "support/s98_writer.h"

using namespace host;

namespace {
// Checks what GetFileInfo answers by calling it through ask with a preset title and length, so
// that values left alone can be told from values written. The tests share moduleState: currentFile
// holds the name kept from an earlier call, and infoLock is 1 while free and 0 while held. The
// order of the tests therefore matters, as the first needs currentFile still empty.
struct Answer {
  std::string title;
  int length;
};

Answer ask(const char* fileName, const std::string& before = "", int lengthBefore = -7) {
  char title[kHostTitleCapacity + 64];
  // The buffer is filled with a marker past the capacity too, so a title that runs over changes
  // the byte checked below. The before text must be shorter than the capacity, or copying it would
  // spoil that byte itself.
  std::memset(title, 0x7E, sizeof title);
  std::memcpy(title, before.c_str(), before.size() + 1);
  int length = lengthBefore;
  GetFileInfo(fileName, title, &length);
  EXPECT_EQ(title[kHostTitleCapacity], 0x7E) << "title written past the assumed capacity";
  return {title, length};
}

// Runs first in its process: nothing has been named yet.
TEST(FileInfo, NoNameBeforeAnyNameAnswersNothing) {
  EXPECT_STREQ(moduleState.currentFile, "");
  const Answer answer = ask(nullptr, "kept", 99);
  EXPECT_EQ(answer.title, "kept");
  EXPECT_EQ(answer.length, 99);
  EXPECT_EQ(moduleState.infoLock, 1);
}

TEST(FileInfo, NullAndEmptyNamesAnswerForTheFileNamedLast) {
  SongFolder folder;
  const std::string path = folder.put("first.s98", S98Writer().title("First").wait(25).end().image());
  // The path goes first, so that null and the empty name have a name to fall back on. The 25 ticks
  // of 10 ms make 250.
  for (const char* name : {path.c_str(), static_cast<const char*>(nullptr), ""}) {
    const Answer answer = ask(name);
    EXPECT_EQ(answer.title, "First");
    EXPECT_EQ(answer.length, 250);
  }
  EXPECT_EQ(std::string(moduleState.currentFile), path);
}

TEST(FileInfo, UnloadableFileIsStillTheFileNamedLast) {
  const Answer answer = ask("/nonexistent/gone.s98", "kept", 5);
  EXPECT_EQ(answer.title, "kept");
  EXPECT_EQ(answer.length, 5);
  EXPECT_STREQ(moduleState.currentFile, "/nonexistent/gone.s98");
}

TEST(FileInfo, LongTitleIsCutToTheHostBuffer) {
  SongFolder folder;
  const std::string path =
      folder.put("long.s98", S98Writer().title(std::string(400, 'L')).wait(1).end().image());
  EXPECT_EQ(ask(path.c_str()).title, std::string(kHostTitleCapacity - 1, 'L'));
}

TEST(FileInfo, NameTooLongToKeepIsAnsweredButNotKept) {
  SongFolder folder;
  const std::string part(100, 'd');
  std::string relative = part + "/" + part + "/" + part + ".s98";
  const std::string path = folder.put(relative, S98Writer().title("Deep").wait(2).end().image());
  ASSERT_GE(path.size(), size_t(kCurrentFileCapacity));
  const Answer answer = ask(path.c_str());
  EXPECT_EQ(answer.title, "Deep");
  EXPECT_EQ(answer.length, 20);
  // The name is dropped whole, neither cut nor replaced by an older one, so a call with null
  // answers nothing instead of describing another file.
  EXPECT_STREQ(moduleState.currentFile, "");
  EXPECT_EQ(ask(nullptr, "kept").title, "kept");

  // A name of 255 bytes fits and is kept.
  const std::string base = folder.path() + "/";
  // The capacity counts the terminator, and 4 is the length of .s98: with a base of 20 bytes, 231
  // letters make 20 + 231 + 4 = 255.
  const std::string fitting =
      folder.put(std::string(kCurrentFileCapacity - 1 - base.size() - 4, 'f') + ".s98",
                 S98Writer().title("Fits").end().image());
  ASSERT_EQ(fitting.size(), size_t(kCurrentFileCapacity - 1));
  EXPECT_EQ(ask(fitting.c_str()).title, "Fits");
  EXPECT_EQ(std::string(moduleState.currentFile), fitting);
}

TEST(FileInfo, WaitsWhileAnotherCallHoldsTheLock) {
  SongFolder folder;
  const std::string path = folder.put("w.s98", S98Writer().title("W").end().image());
  ASSERT_EQ(InterlockedExchange(&moduleState.infoLock, 0), 1);
  std::atomic<bool> returned{false};
  std::thread caller([&] {
    ask(path.c_str());
    returned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Not an ASSERT: returning here would destroy a joinable thread, which terminates the process.
  EXPECT_FALSE(returned);
  // Must come before the join, which would otherwise wait forever for the caller.
  InterlockedExchange(&moduleState.infoLock, 1);
  caller.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(moduleState.infoLock, 1);
}

TEST(FileInfo, TwoThreadsEachAnswerForTheirOwnFile) {
  SongFolder folder;
  const std::string one = folder.put("one.s98", S98Writer().title("One").wait(1).end().image());
  // No title is set, so the expected one is made from the file's name; 7 ticks make 70 ms.
  const std::string two = folder.put("two.s98", gzipBytes(S98Writer().wait(7).end().image()));
  std::atomic<int> wrong{0};
  auto askRepeatedly = [&](const std::string& path, const std::string& title, int length) {
    for (int i = 0; i < 300; ++i) {
      const Answer answer = ask(path.c_str());
      if (answer.title != title || answer.length != length) ++wrong;
    }
  };
  std::thread first(askRepeatedly, one, "One", 10);
  std::thread second(askRepeatedly, two, " [ two.s98]", 70);
  first.join();
  second.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(moduleState.infoLock, 1);
}
}  // namespace
