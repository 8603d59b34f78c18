// The few operating-system services the player needs, with one implementation per system
// (system_posix.cpp, system_win32.cpp): loading the module library, the window the module
// reports to, where files live, temporary files and the environment, the terminal, sleeping,
// replacing a file, starting the player again as worker processes, and turning the module's
// ANSI text into UTF-8.
#pragma once
#include <string>
#include <vector>

#include "host/host_interface.h"

namespace player {

// A loaded module library and the record its export handed out.
struct LoadedModule {
  void* library = nullptr;      // the library handle; also the module's instance handle
  host::In_Module* record = nullptr;  // what winampGetInModule2 returned
  std::string path;             // the canonical path of the library file that was loaded
};

// Loads the module library at path and calls its export. On failure returns false and says
// why in error.
bool loadModuleLibrary(const std::string& path, LoadedModule& module, std::string& error);
void unloadModuleLibrary(LoadedModule& module);

// The player's main window as the module sees it (the record's hMainWindow): where the module
// posts the end-of-file message when a song has ended. Messages are taken on the thread that
// opened the window.
struct HostWindow;
HostWindow* openHostWindow();
void closeHostWindow(HostWindow* window);
void* hostWindowHandle(HostWindow* window);
// End-of-file messages that have come since the last call.
int takeEndOfFileMessages(HostWindow* window);

// The file name of the module library as this system builds it, and the folder of the
// running program (with its trailing separator), where the module is looked for by default.
const char* moduleFileName();
std::string programFolder();

// The folder part of a path, trailing separator included; empty when the path has none.
std::string folderOf(const std::string& path);
// Whether a path names its file from the root (or a drive) rather than from the current folder.
bool isAbsolutePath(const std::string& path);
// A path written in UTF-8 (an .m3u8 playlist's) as the system's file calls take it.
std::string pathFromUtf8(const std::string& path);
// The last component of a path.
std::string baseNameOf(const std::string& path);
bool isPathSeparator(char c);

enum class PathKind { missing, directory, file, other };
PathKind pathKind(const std::string& path);

bool stderrIsTerminal();
void sleepMilliseconds(int ms);
// Wall-clock time in microseconds from an arbitrary start, for speed figures.
long long monotonicMicroseconds();

// Moves from over to, replacing to when it exists.
bool replaceFile(const std::string& from, const std::string& to);
// Moves from to to only when nothing is at to; false otherwise, with existed set when something
// was there (errno holds the reason of any other failure).
bool moveFileWithoutReplacing(const std::string& from, const std::string& to, bool& existed);

// A new empty file of the player's own in the system's temporary folder, its name telling
// what it is for (purpose: a short word) and which process made it; its path, or empty with the
// reason in error.
std::string createTemporaryFile(const char* purpose, std::string& error);
// What the systems share of createTemporaryFile's names: "ombrix-PURPOSE-PID-UNIQUE", UNIQUE
// six characters; and the process id such a name holds, or 0 for a name of no such form.
std::string temporaryFileName(const char* purpose, long long processId, const std::string& unique);
long long temporaryFileOwner(const std::string& name);
// Removes the files of createTemporaryFile that processes no longer running left in the
// temporary folder: a player ended by a signal it cannot catch (or by the system) leaves its
// copy of the settings and its workers' logs behind, and the next player clears them away.
void removeDeadPlayersFiles();
bool removeFile(const std::string& path);
// Sets a variable of the process's environment, which the module and worker processes see.
void setEnvironmentVariable(const std::string& name, const std::string& value);

// Starts the player's own program again with args, as a worker process that shares its
// standard input and output and writes its standard error into the file errorLog. Its id
// (above 0), or 0 with the reason in error. A worker ends when the player does, however the
// player ends: natively it is sent a termination request, on Windows it is ended with the job
// object all workers belong to.
long long startWorkerProcess(const std::vector<std::string>& args, const std::string& errorLog,
                             std::string& error);

// How a worker ended.
struct WorkerEnd {
  long long id = 0;
  int status = 0;     // its exit status; 1 when it did not exit by itself
  // When it did not: "was killed by signal 9 (Killed)", "crashed with ..."; else empty.
  std::string cause;
};
// Waits up to timeoutMs until one of the running workers ends, or until giveUp() says to stop.
// 1: one has ended, described in `end`; 0: none has yet; -1: no worker runs.
int waitForWorkerProcess(int timeoutMs, bool (*giveUp)(), WorkerEnd& end);
// Asks a running worker to stop, as Ctrl-C would: it then removes what it had begun and ends.
// On Windows, where no such request reaches a worker, it is ended outright.
void stopWorkerProcess(long long id);

// The module's text is in the system's ANSI code page; the player prints UTF-8, and sets the
// console up for it where the system needs that.
std::string ansiToUtf8(const std::string& text);
void prepareConsoleForUtf8();

// Natively, a standard output that was closed is given /dev/null, opened for reading only: no
// file the player or its module opens later takes its number (where what is printed would land),
// and every write to it fails, as the player then reports. Nothing to do on Windows.
void holdClosedStandardOutput();

}  // namespace player
