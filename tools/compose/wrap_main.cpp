// s98-wrap: writes another outer form of a plain S98 file.
// Usage: s98-wrap gzip|tar.gz|zlib IN.s98 OUT
#include <cstdio>
#include <cstring>
#include <string>

#include "file_io.h"
#include "s98_forms.h"

using namespace compose;

// Reads the whole input, wraps it in memory in the form named by the first argument and writes the
// result, returning 2 for a wrong argument count or unknown form and 1 when reading, wrapping or
// writing fails.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: s98-wrap gzip|tar.gz|zlib IN.s98 OUT\n");
    return 2;
  }
  const std::string form = argv[1];
  std::vector<uint8_t> image, wrapped;
  if (!readWholeFile(argv[2], &image)) {
    std::fprintf(stderr, "s98-wrap: %s: cannot open\n", argv[2]);
    return 1;
  }
  std::string member = argv[2];
  // Only the tar form uses this name. "out/a.s98" becomes "a.s98"; with no separator, npos + 1
  // wraps to 0 and keeps the whole name.
  member = member.substr(member.find_last_of("/\\") + 1);
  bool ok;
  if (form == "gzip") ok = gzipForm(image, &wrapped);
  else if (form == "tar.gz") ok = tarGzipForm(image, member, &wrapped);
  else if (form == "zlib") ok = zlibImageForm(image, &wrapped);
  else {
    std::fprintf(stderr, "s98-wrap: unknown form '%s' (gzip, tar.gz or zlib)\n", form.c_str());
    return 2;
  }
  if (!ok) {
    std::fprintf(stderr, "s98-wrap: %s: cannot make the %s form\n", argv[2], form.c_str());
    return 1;
  }
  if (!writeWholeFile(argv[3], wrapped)) {
    std::fprintf(stderr, "s98-wrap: %s: cannot write\n", argv[3]);
    return 1;
  }
  return 0;
}
