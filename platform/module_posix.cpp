// Path stand-ins: the file the module's code was loaded from (GetModuleFileNameA) and the
// canonical full form of a path (GetFullPathNameA), with '/' as the one path separator.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace {

// Copies `text` into a buffer of `size` characters as GetModuleFileNameA does: cut to size - 1
// characters when it does not fit, and then the result is `size`.
DWORD copyModuleName(const std::string& text, char* fileName, DWORD size) {
  if (size == 0) return 0;
  if (text.size() + 1 > size) {
    std::memcpy(fileName, text.data(), size - 1);
    fileName[size - 1] = '\0';
    return size;
  }
  std::memcpy(fileName, text.c_str(), text.size() + 1);
  return DWORD(text.size());
}

std::string executablePath() {
  std::vector<char> path(PATH_MAX + 1);
  ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  return length > 0 ? std::string(path.data(), size_t(length)) : std::string();
}

}  // namespace

// A null handle names the program; any other handle names the shared library (or program) that
// holds this code, found from an address inside it. That is the module itself when the module
// is built as a shared library, since this folder is linked into it.
DWORD GetModuleFileNameA(HINSTANCE module, char* fileName, DWORD size) {
  std::string path;
  Dl_info info;
  if (module != nullptr &&
      dladdr(reinterpret_cast<void*>(&GetModuleFileNameA), &info) != 0 &&
      info.dli_fname != nullptr && std::strchr(info.dli_fname, '/') != nullptr) {
    path = info.dli_fname;
  } else {
    path = executablePath();
  }
  if (path.empty()) return 0;
  return copyModuleName(path, fileName, size);
}

// Relative paths are taken from the current folder; "." and ".." parts and repeated separators
// are resolved in the text alone, without looking at the file system. A trailing separator is
// kept, and then there is no file-name part. `buffer` may be `fileName` itself.
DWORD GetFullPathNameA(const char* fileName, DWORD size, char* buffer, char** filePart) {
  if (fileName == nullptr || fileName[0] == '\0') return 0;
  std::string whole;
  if (fileName[0] != '/') {
    std::vector<char> folder(PATH_MAX + 1);
    if (getcwd(folder.data(), folder.size()) == nullptr) return 0;
    whole = std::string(folder.data()) + "/";
  }
  whole += fileName;

  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= whole.size()) {
    size_t next = whole.find('/', at);
    if (next == std::string::npos) next = whole.size();
    std::string part = whole.substr(at, next - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = next + 1;
  }
  const bool endsInSeparator = whole.back() == '/';
  std::string full;
  for (const std::string& part : parts) full += "/" + part;
  if (full.empty() || endsInSeparator) full += "/";

  if (full.size() + 1 > size) return DWORD(full.size() + 1);
  std::memmove(buffer, full.c_str(), full.size() + 1);
  if (filePart != nullptr) {
    *filePart = full.back() == '/' ? nullptr : buffer + full.rfind('/') + 1;
  }
  return DWORD(full.size());
}
