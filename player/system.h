// The few operating-system services the player needs, with one implementation per system
// (system_posix.cpp, system_win32.cpp): loading the module library, where files live, the
// terminal, sleeping, replacing a file, and turning the module's ANSI text into UTF-8.
#pragma once
#include <string>

struct In_Module;

// A loaded module library and the record its export handed out.
struct LoadedModule {
  void* library = nullptr;      // the library handle; also the module's instance handle
  In_Module* record = nullptr;  // what winampGetInModule2 returned
  std::string path;             // the canonical path of the library file that was loaded
};

// Loads the module library at path and calls its export. On failure returns false and says
// why in error.
bool loadModuleLibrary(const std::string& path, LoadedModule& module, std::string& error);
void unloadModuleLibrary(LoadedModule& module);

// The file name of the module library as this system builds it, and the folder of the
// running program (with its trailing separator), where the module is looked for by default.
const char* moduleFileName();
std::string programFolder();

// The folder part of a path, trailing separator included; empty when the path has none.
std::string folderOf(const std::string& path);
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

// The module's text is in the system's ANSI code page; the player prints UTF-8, and sets the
// console up for it where the system needs that.
std::string ansiToUtf8(const std::string& text);
void prepareConsoleForUtf8();
