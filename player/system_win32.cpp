// The player's operating-system services on Windows: the module is IN_OMBRIX.dll loaded with
// LoadLibraryA, titles are converted from the system's ANSI code page.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <vector>

#include "host/host_interface.h"
#include "player/system.h"

namespace {

std::string canonicalPath(const std::string& path) {
  char full[MAX_PATH];
  DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH) return path;
  return full;
}

}  // namespace

bool loadModuleLibrary(const std::string& path, LoadedModule& module, std::string& error) {
  HMODULE library = LoadLibraryA(path.c_str());
  if (library == nullptr) {
    error = "cannot load the library (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  using Export = In_Module*(__cdecl*)();
  auto entry = reinterpret_cast<Export>(
      reinterpret_cast<void*>(GetProcAddress(library, "winampGetInModule2")));
  if (entry == nullptr) {
    FreeLibrary(library);
    error = "the library has no winampGetInModule2 export";
    return false;
  }
  In_Module* record = entry();
  if (record == nullptr) {
    FreeLibrary(library);
    error = "winampGetInModule2 returned no record";
    return false;
  }
  char loadedPath[MAX_PATH];
  DWORD length = GetModuleFileNameA(library, loadedPath, MAX_PATH);
  module.library = library;
  module.record = record;
  module.path = canonicalPath(length > 0 && length < MAX_PATH ? std::string(loadedPath) : path);
  return true;
}

void unloadModuleLibrary(LoadedModule& module) {
  if (module.library != nullptr) FreeLibrary(static_cast<HMODULE>(module.library));
  module = LoadedModule{};
}

const char* moduleFileName() { return "IN_OMBRIX.dll"; }

std::string programFolder() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return ".\\";
  return folderOf(path);
}

bool isPathSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

PathKind pathKind(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::missing;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::directory;
  return PathKind::file;
}

bool stderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

void sleepMilliseconds(int ms) { Sleep(static_cast<DWORD>(ms)); }

long long monotonicMicroseconds() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return static_cast<long long>(now.QuadPart / frequency.QuadPart * 1000000 +
                                now.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart);
}

bool replaceFile(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

std::string ansiToUtf8(const std::string& text) {
  if (text.empty()) return text;
  int wideLength =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (wideLength <= 0) return text;
  std::vector<wchar_t> wide(static_cast<size_t>(wideLength));
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                      wideLength);
  int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return text;
  std::string out(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, &out[0], length, nullptr, nullptr);
  return out;
}

void prepareConsoleForUtf8() { SetConsoleOutputCP(CP_UTF8); }
