// The path stand-ins: the module's own file name and canonical full paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/win32.h"

namespace {

// Gives an empty string if getcwd fails. The relative-path case puts "/rel/name.ini" after this
// text to get the path it expects.
std::string currentFolder() {
  char folder[PATH_MAX];
  return getcwd(folder, sizeof folder) ? folder : "";
}

// In "/x/./y//z/../w" the "." goes, "//" counts as one slash and ".." takes "z" away, leaving
// "/x/y/w"; ".." at the root stays there. A slash at the end is kept and means there is no file
// name part.
TEST(FullPath, CanonicalisesAndFindsTheFileNamePart) {
  struct Case {
    std::string input, expected, filePart;  // filePart "": none
  };
  const std::string here = currentFolder();
  const Case cases[] = {
      {"/a/b/c.so", "/a/b/c.so", "c.so"},
      {"/x/./y//z/../w", "/x/y/w", "w"},
      {"/x/y/", "/x/y/", ""},
      {"/../..", "/", ""},
      {"rel/name.ini", here + "/rel/name.ini", "name.ini"},
  };
  for (const Case& c : cases) {
    char buffer[260];
    // Starts out non-null, so the cases without a file name part pass only if the call itself sets
    // the pointer to null.
    char* filePart = buffer;
    DWORD length = GetFullPathNameA(c.input.c_str(), sizeof buffer, buffer, &filePart);
    EXPECT_EQ(std::string(buffer), c.expected) << c.input;
    EXPECT_EQ(length, c.expected.size()) << c.input;
    EXPECT_EQ(filePart ? std::string(filePart) : "", c.filePart) << c.input;
  }
}

// Source and destination are the same buffer. The file name starts after the three characters of
// "/m/", hence buffer + 3.
TEST(FullPath, WorksInPlace) {
  char buffer[260] = "/m/./in_ombrix.so";
  char* filePart = nullptr;
  GetFullPathNameA(buffer, sizeof buffer, buffer, &filePart);
  EXPECT_STREQ(buffer, "/m/in_ombrix.so");
  EXPECT_EQ(filePart, buffer + 3);
}

// The path has 10 characters, so 11 bytes are needed with the terminator. On success the returned
// length leaves the terminator out.
TEST(FullPath, TooSmallABufferIsLeftAloneAndTheNeededSizeGiven) {
  char buffer[8] = "keep";
  EXPECT_EQ(GetFullPathNameA("/abc/defgh", sizeof buffer, buffer, nullptr), 11u);
  EXPECT_STREQ(buffer, "keep");
  EXPECT_EQ(GetFullPathNameA("", sizeof buffer, buffer, nullptr), 0u);
}

std::string executable() {
  char path[PATH_MAX];
  // readlink adds no terminator, so the string is built from the returned length.
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, size_t(length)) : "";
}

// Linked into this test program, the stand-in names the program; in the module it names the
// module's shared library (checked through the module itself in the host tests).
TEST(ModuleFileName, NamesTheFileHoldingTheCode) {
  char name[PATH_MAX];
  int anything;
  DWORD length = GetModuleFileNameA(&anything, name, sizeof name);
  ASSERT_GT(length, 0u);
  char full[PATH_MAX];
  GetFullPathNameA(name, sizeof full, full, nullptr);
  EXPECT_EQ(std::string(full), executable());
  EXPECT_GT(GetModuleFileNameA(nullptr, name, sizeof name), 0u);
  EXPECT_EQ(std::string(name), executable());
}

// Five bytes hold four characters and the terminator; a result equal to the buffer size tells the
// caller that the name was cut.
TEST(ModuleFileName, CutsToTheBufferAndReportsItsSize) {
  char name[5];
  EXPECT_EQ(GetModuleFileNameA(nullptr, name, sizeof name), 5u);
  EXPECT_EQ(std::strlen(name), 4u);
  EXPECT_EQ(GetModuleFileNameA(nullptr, name, 0), 0u);
}

}  // namespace
