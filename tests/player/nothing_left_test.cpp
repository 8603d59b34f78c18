// What ombrix leaves behind however it is stopped, and what it refuses to copy: the user's
// settings file is read as the module reads it (a FIFO, a device, a folder or a file of more
// than 1 MiB is an error naming it, at once); the settings copy of a player killed outright is
// cleared away by the next; and render -j reports a worker that dies, stops its workers when it
// is told to stop or dies itself, and leaves no unfinished WAV file in any of these.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "fixture_songs.h"
#include "ombrix_run.h"
#include "wav_checks.h"

namespace {

using Clock = std::chrono::steady_clock;

// Waits up to 20 s until `ready` holds; whether it did.
template <typename Ready>
bool waitUntil(Ready ready) {
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (!ready()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

size_t namesEndingIn(const ScratchFolder& folder, const std::string& ending) {
  size_t count = 0;
  for (const std::string& name : folder.entries()) {
    const bool ends = name.size() >= ending.size() &&
                      name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
    if (ends) ++count;
  }
  return count;
}

// Whether a process runs: one that has ended but is not yet reaped (a worker whose player died
// waits for the system to reap it) has ended.
bool running(pid_t process) {
  std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
  std::string id, name, state;
  return stat >> id >> name >> state && state != "Z";
}

// Endless looping songs, rendered for an hour each: a render that only ends when it is stopped.
const std::vector<std::string> kEndlessRender = {"render", "--loops", "0", "--seconds", "3600",
                                                 "--no-progress"};

std::vector<std::string> endlessRender(const std::vector<std::string>& extra) {
  std::vector<std::string> args = kEndlessRender;
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

TEST(UsersSettings, WhatIsNoRegularFileOfAtMost1MiBIsAnError) {
  ScratchFolder folder;
  const std::string song = writeSong(folder, "tone.s98", toneSong("Tone", 20, false));
  const std::string fifo = folder.file("fifo.ini");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = folder.file("huge.ini");
  writeFile(huge, std::vector<unsigned char>((1 << 20) + 1, ';'));
  // Just under the bound: room for the keys the player's copy adds.
  const std::string large = folder.file("large.ini");
  writeFile(large, std::vector<unsigned char>((1 << 20) - 1024, ';'));
  const struct {
    std::string settings;
    std::string error;  // empty: the file is taken
  } cases[] = {
      {fifo, "ombrix: the settings file " + fifo + " is not a regular file\n"},
      {"/dev/zero", "ombrix: the settings file /dev/zero is not a regular file\n"},
      {folder.path().string(), "ombrix: the settings file " + folder.path().string() +
                                   " is not a regular file\n"},
      {huge, "ombrix: the settings file " + huge + " is larger than 1 MiB\n"},
      {large, ""},
      {folder.file("missing.ini"), ""},
  };
  for (const auto& c : cases) {
    ScratchFolder temporary;
    const OmbrixResult result =
        runOmbrix({"render", song, "-o", folder.file("out.wav")}, "",
                  {"OMBRIX_SETTINGS=" + c.settings, "TMPDIR=" + temporary.path().string()});
    EXPECT_EQ(result.status, c.error.empty() ? 0 : 1) << c.settings << ": " << result.err;
    if (!c.error.empty()) {
      EXPECT_EQ(result.err, c.error);
    }
    EXPECT_TRUE(temporary.entries().empty()) << c.settings;
  }
}

// A player killed outright keeps its copy of the settings; the next player clears it away.
TEST(UsersSettings, ACopyLeftByAKilledPlayerIsClearedByTheNext) {
  ScratchFolder folder;
  ScratchFolder temporary;
  const std::string song = writeSong(folder, "long.s98", toneSong("Long", 100, true));
  const std::vector<std::string> environment = {"TMPDIR=" + temporary.path().string()};
  RunningOmbrix killed(endlessRender({song, "-o", folder.file("out.wav")}), environment);
  ASSERT_TRUE(waitUntil([&] { return namesEndingIn(folder, ".partial") == 1; }));
  const pid_t player = killed.pid();
  kill(player, SIGKILL);
  killed.wait();
  ASSERT_EQ(temporary.entries().size(), 1u);
  EXPECT_EQ(temporary.entries()[0].rfind("ombrix-settings-" + std::to_string(player) + "-", 0), 0u);
  const OmbrixResult next = runOmbrix({"info", song}, "", environment);
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_TRUE(temporary.entries().empty());
}

// render -j with two endless songs, once both workers have begun their WAV files.
struct JobsRun {
  ScratchFolder folder;
  ScratchFolder output;
  ScratchFolder temporary;
  std::unique_ptr<RunningOmbrix> player;
  std::vector<pid_t> workers;

  JobsRun() {
    const std::string first = writeSong(folder, "first.s98", toneSong("First", 100, true));
    const std::string second = writeSong(folder, "second.s98", toneSong("Second", 100, true));
    player = std::make_unique<RunningOmbrix>(
        endlessRender({"-j", "2", "-o", output.path().string(), first, second}),
        std::vector<std::string>{"TMPDIR=" + temporary.path().string()});
    EXPECT_TRUE(waitUntil([&] { return namesEndingIn(output, ".partial") == 2; }));
    workers = player->children();
    EXPECT_EQ(workers.size(), 2u);
  }
};

TEST(RenderJobs, AWorkerThatDiesIsReportedAndItsUnfinishedFileRemoved) {
  JobsRun run;
  ASSERT_EQ(run.workers.size(), 2u);
  kill(run.workers[0], SIGKILL);
  // The other worker goes on; once the dead one is reported, it is stopped too.
  ASSERT_TRUE(waitUntil([&] { return namesEndingIn(run.output, ".partial") == 1; }));
  kill(run.player->pid(), SIGTERM);
  const OmbrixResult result = run.player->wait();
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find(".s98: render failed (its worker was killed by signal 9 (Killed); "
                            "its unfinished WAV file was removed)"),
            std::string::npos)
      << result.err;
  EXPECT_TRUE(run.output.entries().empty());
  EXPECT_TRUE(run.temporary.entries().empty());
}

TEST(RenderJobs, ASignalToThePlayerStopsEveryWorkerAtOnce) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    JobsRun run;
    ASSERT_EQ(run.workers.size(), 2u);
    const auto sent = Clock::now();
    kill(run.player->pid(), signal);
    const OmbrixResult result = run.player->wait();
    EXPECT_LT(Clock::now() - sent, std::chrono::seconds(2)) << strsignal(signal);
    EXPECT_EQ(result.status, 1) << strsignal(signal);
    EXPECT_NE(result.err.find("first.s98: interrupted (no WAV file written)"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("second.s98: interrupted (no WAV file written)"), std::string::npos)
        << result.err;
    for (const pid_t worker : run.workers) EXPECT_FALSE(running(worker)) << strsignal(signal);
    EXPECT_TRUE(run.output.entries().empty()) << strsignal(signal);
    EXPECT_TRUE(run.temporary.entries().empty()) << strsignal(signal);
  }
}

// A player killed outright takes its workers with it, and they remove their unfinished files;
// the next player clears away the player's own temporary files.
TEST(RenderJobs, WorkersEndWithTheirPlayer) {
  JobsRun run;
  ASSERT_EQ(run.workers.size(), 2u);
  kill(run.player->pid(), SIGKILL);
  run.player->wait();
  EXPECT_TRUE(waitUntil([&] { return !running(run.workers[0]) && !running(run.workers[1]); }));
  EXPECT_TRUE(waitUntil([&] { return run.output.entries().empty(); }));
  const OmbrixResult next =
      runOmbrix({"info", run.folder.file("first.s98")}, "",
                {"TMPDIR=" + run.temporary.path().string()});
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_TRUE(run.temporary.entries().empty());
}

}  // namespace
