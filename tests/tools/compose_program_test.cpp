// The compose program: a good score gives an S98 file, a bad one a message naming the file and
// the line, exit status 1, and no output file, not even a partial one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the compose program through the shell and checks its exit status, its stderr text and the
// files it leaves. The fixture makes a folder named after the process id before each test and
// removes it afterwards. Tests write scores there and pass quoted paths to compose(), which
// captures stderr in a file in that folder and deletes it before returning.
struct ComposeRun {
  int status;
  std::string err;
};

ComposeRun compose(const fs::path& folder, const std::string& arguments) {
  const fs::path errFile = folder / "stderr.txt";
  std::string command = std::string("'") + OMBRIX_COMPOSE + "' " + arguments + " 2>'" + errFile.string() + "'";
  int raw = std::system(command.c_str());
  std::ifstream in(errFile);
  // std::system returns a wait status, not the exit code itself. A shell that did not exit
  // normally becomes -1, which matches no expected status.
  ComposeRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(std::istreambuf_iterator<char>(in), {})};
  fs::remove(errFile);
  return run;
}

class ComposeProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("ombrix-compose-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string path(const char* name) const { return (folder_ / name).string(); }
  void write(const char* name, const std::string& text) const { std::ofstream(folder_ / name) << text; }
  fs::path folder_;
};

TEST_F(ComposeProgram, WritesTheSong) {
  write("ok.score", "title t\nsection a\n rhythm b\nend\narrange a\n");
  ComposeRun run = compose(folder_, "'" + path("ok.score") + "' -o '" + path("ok.s98") + "'");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_GT(fs::file_size(path("ok.s98")), 28u);
}

TEST_F(ComposeProgram, BadInputGivesOneClearLineAndNoFile) {
  write("bad.score", "title t\nsection a\n fm1 c4\nend\narrange a\n");
  // The explicit length of 20 keeps the embedded zero bytes; without it the string would end after
  // three bytes.
  write("garbage.score", std::string("\x1F\x8B\x08\x00 binary \xFF\x00 bytes", 20));
  struct Case {
    std::string arguments, message;
  };
  // The last case has both a bad score and an unwritable output path, and expects the score's
  // message: the score is checked before the output matters.
  const Case kCases[] = {
      {"'" + path("bad.score") + "' -o '" + path("out.s98") + "'",
       "compose: " + path("bad.score") + ": section 'a', fm1 step 1: the channel has no patch\n"},
      {"'" + path("garbage.score") + "' -o '" + path("out.s98") + "'",
       "compose: " + path("garbage.score") + ": line 1: unknown statement"},
      {"'" + path("missing.score") + "' -o '" + path("out.s98") + "'",
       "compose: " + path("missing.score") + ": cannot open\n"},
      {"'" + path("bad.score") + "' -o '" + path("no-such-folder/out.s98") + "'",
       "compose: " + path("bad.score") + ": section 'a', fm1 step 1: the channel has no patch\n"},
  };
  for (const Case& c : kCases) {
    ComposeRun run = compose(folder_, c.arguments);
    EXPECT_EQ(run.status, 1) << c.arguments;
    // rfind at position 0 tests for a prefix, so a message may carry on after the expected text,
    // as the one for garbage may.
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << "got: " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  write("ok.score", "title t\nsection a\n rhythm b\nend\narrange a\n");
  ComposeRun unwritable = compose(folder_, "'" + path("ok.score") + "' -o '" + path("no-such-folder/out.s98") + "'");
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.err, "compose: " + path("no-such-folder/out.s98") + ": cannot write\n");
  // This follows all the failing runs, so a song or partial file left by one of them is caught
  // here.
  for (const auto& entry : fs::directory_iterator(folder_))
    EXPECT_EQ(entry.path().extension() == ".s98" || entry.path().extension() == ".part", false)
        << entry.path();
  EXPECT_EQ(compose(folder_, "").status, 2);
}

}  // namespace
