// ScratchFolder and the file helpers of the settings tests.
#include "scratch_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

// An unset or empty TMPDIR falls back to /tmp. mkdtemp fills in the X characters in place, so it
// needs a writable, terminated copy of the pattern.
ScratchFolder::ScratchFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/ombrix-folder-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot create a scratch folder");
  path_ = std::string(name.data()) + "/";
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code form reports failure without throwing from the destructor.
  std::filesystem::remove_all(path_, ignored);
}

// A file that cannot be opened reads as empty text.
std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces earlier contents; binary mode keeps line endings as given.
void writeWholeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

bool fileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}
