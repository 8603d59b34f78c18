// Where a render's WAV bytes go, as the system sees the path that -o names: standard output
// for "-", straight through to a device or a FIFO (at the end of any symbolic links), or a
// file that is written under a temporary name in its folder and renamed into place. A link is
// followed, never replaced: what the user made stays what it was. One implementation per system
// (output_target_posix.cpp, output_target_win32.cpp), and what they share (output_target.cpp).
#pragma once
#include <cstdio>
#include <string>

namespace player {

enum class OutputPlace { standardOutput, stream, file };

struct OutputTarget {
  OutputPlace place = OutputPlace::file;
  std::string path;  // stream: the path to open; file: the file's final path, links followed
};

OutputTarget findOutputTarget(const std::string& path);

// Opens a stream target for writing, without creating or truncating anything. A FIFO with no
// reader yet is waited for until a reader comes or giveUp() says to stop. Null on failure,
// with the reason in error.
FILE* openOutputStream(const OutputTarget& target, bool (*giveUp)(), std::string& error);

// Creates a new file of its own beside path, named path + ".partial" (or path + ".N.partial"
// when that name is taken: an existing file is never reused). Null on failure, with the reason
// in error.
FILE* createTemporaryBeside(const std::string& path, std::string& temporaryPath,
                            std::string& error);

// The system's part of createTemporaryBeside: creates the file at path, which must not exist
// yet. Null on failure, with `taken` set when a file of that name exists and the reason in error.
FILE* createNewFile(const std::string& path, bool& taken, std::string& error);

// Whether the two paths name the same existing file, by whatever names, links included.
bool isSameFile(const std::string& a, const std::string& b);

}  // namespace player
