// Tests of where ombrix render writes: device nodes, FIFOs and symbolic links written through
// and left as they were, standard output into a pipe, outputs that name an input, signals and
// write errors that leave no partial file. Device nodes are made in a scratch folder of the
// test, only when it runs as root, never the system's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <thread>

#include "fixture_songs.h"
#include "ombrix_run.h"
#include "wav_checks.h"

namespace fs = std::filesystem;

namespace {

uint32_t le32(const std::vector<unsigned char>& bytes, size_t at) {
  return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
         uint32_t(bytes[at + 3]) << 24;
}

// The WAV a one-second render of `song` writes into a regular file: what every other target
// must receive byte for byte.
std::vector<unsigned char> fileRender(const ScratchFolder& folder, const std::string& song) {
  std::string path = folder.file("reference.wav");
  OmbrixResult result = runOmbrix({"render", song, "--seconds", "1", "-o", path});
  EXPECT_EQ(0, result.status) << result.err;
  std::vector<unsigned char> wav = readFile(path);
  fs::remove(path);
  EXPECT_EQ(44100 * 4u, wavChunks(wav).dataBytes);
  return wav;
}

bool madeDeviceNode(const std::string& path, unsigned minor) {
  if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0) return false;
  // A folder on a file system mounted without devices refuses to open them.
  int descriptor = open(path.c_str(), O_WRONLY);
  if (descriptor < 0) return false;
  close(descriptor);
  return true;
}

struct NodeState {
  mode_t mode;
  dev_t device;
  ino_t inode;
  std::string linkTarget;
};

NodeState stateOf(const std::string& path) {
  struct stat info {};
  lstat(path.c_str(), &info);
  std::error_code ignored;
  std::string target = fs::is_symlink(path) ? fs::read_symlink(path, ignored).string() : "";
  return {info.st_mode, info.st_rdev, info.st_ino, target};
}

void expectUnchanged(const NodeState& before, const std::string& path) {
  NodeState after = stateOf(path);
  EXPECT_EQ(before.mode, after.mode) << path;
  EXPECT_EQ(before.device, after.device) << path;
  EXPECT_EQ(before.inode, after.inode) << path;
  EXPECT_EQ(before.linkTarget, after.linkTarget) << path;
}

TEST(RenderTarget, DevicesFifosAndLinksAreWrittenThroughAndStayAsTheyWere) {
  ScratchFolder folder;
  std::string song = writeSong(folder, "song.s98", toneSong("Tone", 300, false));
  const std::vector<unsigned char> expected = fileRender(folder, song);
  const bool root = geteuid() == 0;
  const bool devices =
      root && madeDeviceNode(folder.file("null"), 3) && madeDeviceNode(folder.file("full"), 7);
  if (!devices) {
    std::printf("device nodes not tested: %s\n",
                root ? "the scratch folder's file system refuses them" : "not running as root");
  }

  ASSERT_EQ(0, mkfifo(folder.file("fifo").c_str(), 0600));
  writeFile(folder.file("old.wav"), {'o', 'l', 'd'});
  fs::create_symlink("old.wav", folder.file("to-old.wav"));
  fs::create_symlink("new.wav", folder.file("to-new.wav"));  // dangling until the render
  if (devices) fs::create_symlink("null", folder.file("to-null"));

  std::vector<unsigned char> fromFifo;
  std::thread reader([&] { fromFifo = readFile(folder.file("fifo")); });
  const struct {
    std::string output;
    int status;
    std::string receiver;  // where the WAV must have arrived, whole; empty: nowhere to look
  } cases[] = {
      {"fifo", 0, ""},
      {"to-old.wav", 0, "old.wav"},
      {"to-new.wav", 0, "new.wav"},
  };
  for (const auto& c : cases) {
    NodeState before = stateOf(folder.file(c.output));
    OmbrixResult result =
        runOmbrix({"render", song, "--seconds", "1", "-o", folder.file(c.output)});
    EXPECT_EQ(c.status, result.status) << c.output << ": " << result.err;
    expectUnchanged(before, folder.file(c.output));
    if (!c.receiver.empty()) {
      EXPECT_EQ(expected, readFile(folder.file(c.receiver))) << c.output;
    }
  }
  reader.join();
  EXPECT_EQ(expected, fromFifo);

  if (devices) {
    for (const char* output : {"null", "to-null"}) {
      NodeState before = stateOf(folder.file(output));
      OmbrixResult result = runOmbrix({"render", song, "--seconds", "1", "-o", folder.file(output)});
      EXPECT_EQ(0, result.status) << output << ": " << result.err;
      expectUnchanged(before, folder.file(output));
    }
    NodeState before = stateOf(folder.file("full"));
    OmbrixResult full = runOmbrix({"render", song, "--seconds", "1", "-o", folder.file("full")});
    EXPECT_EQ(1, full.status);
    EXPECT_NE(std::string::npos, full.err.find("No space left on device")) << full.err;
    expectUnchanged(before, folder.file("full"));
  }
  for (const std::string& name : folder.entries()) {
    EXPECT_EQ(std::string::npos, name.find(".partial")) << name;
  }
}

// `ombrix render SONG --seconds 1 -o -` into a pipe; what came out of the pipe.
std::vector<unsigned char> renderIntoPipe(const ScratchFolder& folder, const std::string& song) {
  EXPECT_TRUE(runOmbrixIntoPipe({"render", song, "--seconds", "1", "-o", "-"},
                                folder.file("piped.wav")));
  return readFile(folder.file("piped.wav"));
}

TEST(RenderTarget, StandardOutputCarriesTheWavWithItsSizesSetAhead) {
  ScratchFolder folder;
  std::string song = writeSong(folder, "song.s98", toneSong("Tone", 300, false));
  const std::vector<unsigned char> expected = fileRender(folder, song);
  std::vector<unsigned char> piped = renderIntoPipe(folder, song);
  ASSERT_EQ(expected.size(), piped.size());
  EXPECT_EQ(piped.size() - 8, le32(piped, 4));
  EXPECT_EQ(piped.size() - wavChunks(piped).data, wavChunks(piped).dataBytes);
  EXPECT_EQ(expected, piped);

  OmbrixResult several = runOmbrix({"render", song, song, "-o", "-"});
  EXPECT_EQ(1, several.status);
  EXPECT_NE(std::string::npos, several.err.find("-o - takes one file")) << several.err;
}

TEST(RenderTarget, AnOutputThatNamesAnInputIsRefusedBeforeAnythingIsWritten) {
  ScratchFolder folder;
  std::string song = writeSong(folder, "song.s98", toneSong("Tone", 30, false));
  // An S98 file whose name is that of the WAV another input renders to, in the same folder.
  std::string named = writeSong(folder, "other.wav", toneSong("Other", 30, false));
  writeSong(folder, "other.s98", toneSong("Third", 30, false));
  fs::create_symlink("song.s98", folder.file("link.wav"));
  const std::vector<unsigned char> songBytes = readFile(song), namedBytes = readFile(named);
  const struct {
    std::vector<std::string> args;
    std::string refused;
  } cases[] = {
      {{song, "-o", song}, song},
      {{song, "-o", folder.file("link.wav")}, folder.file("link.wav")},
      {{folder.file("other.s98"), named, "-o", folder.path().string()}, folder.file("other.wav")},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"render", "--seconds", "0.1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    OmbrixResult result = runOmbrix(args);
    EXPECT_EQ(1, result.status) << result.err;
    EXPECT_NE(std::string::npos, result.err.find(c.refused + " is one of the input files"))
        << result.err;
    EXPECT_EQ(songBytes, readFile(song));
    EXPECT_EQ(namedBytes, readFile(named));
    EXPECT_EQ((std::vector<std::string>{"link.wav", "other.s98", "other.wav", "song.s98"}),
              folder.entries());
  }
}

TEST(RenderTarget, NoSignalThatEndsTheProcessLeavesAPartialFile) {
  ScratchFolder folder;
  std::string song = writeSong(folder, "long.s98", toneSong("Long", 100, true));
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    OmbrixResult result = runOmbrix(
        {"render", song, "--loops", "0", "--seconds", "3600", "-o", folder.file("out.wav")}, "", {},
        300, signal);
    EXPECT_EQ(1, result.status) << strsignal(signal);
    EXPECT_NE(std::string::npos, result.err.find("long.s98: interrupted (no WAV file written)"))
        << strsignal(signal) << ": " << result.err;
    EXPECT_EQ((std::vector<std::string>{"long.s98"}), folder.entries()) << strsignal(signal);
  }
}

TEST(RenderTarget, AWriteThatFailsNamesTheReasonAndLeavesNothing) {
  ScratchFolder folder;
  std::string song = writeSong(folder, "song.s98", toneSong("Tone", 300, false));
  writeFile(folder.file("out.wav"), {'o', 'l', 'd'});
  // A file size limit below the WAV's size, as a full disk would stop it; the limit is the
  // test process's own while it starts the player, which inherits it.
  moduleFolder();  // the module's copy is made before the limit, not under it
  struct rlimit saved;
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
  struct rlimit limited = saved;
  limited.rlim_cur = 65536;
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
  OmbrixResult result = runOmbrix({"render", song, "--seconds", "1", "-o", folder.file("out.wav")});
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &saved));
  EXPECT_EQ(1, result.status);
  EXPECT_NE(std::string::npos,
            result.err.find("render failed (cannot write " + folder.file("out.wav") +
                            " (File too large))"))
      << result.err;
  EXPECT_EQ((std::vector<std::string>{"out.wav", "song.s98"}), folder.entries());
  EXPECT_EQ((std::vector<unsigned char>{'o', 'l', 'd'}), readFile(folder.file("out.wav")));
}

}  // namespace
