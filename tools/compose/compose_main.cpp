// compose: turns a text score into an S98 file.  Usage: compose SCORE -o OUT.s98
#include <cstdio>
#include <cstring>
#include <string>

#include "file_io.h"
#include "score_parser.h"
#include "song_composer.h"

using namespace compose;

// Takes a score through one chain: the file is read whole, parsed into a Score, composed into an
// image in memory and only then written. The exit code is 2 for a wrong command line, 1 for a
// failed step and 0 on success.
int main(int argc, char** argv) {
  if (argc != 4 || std::strcmp(argv[2], "-o") != 0) {
    std::fprintf(stderr, "usage: compose SCORE -o OUT.s98\n");
    return 2;
  }
  const char* scorePath = argv[1];
  const char* outPath = argv[3];
  std::vector<uint8_t> text;
  if (!readWholeFile(scorePath, &text)) {
    std::fprintf(stderr, "compose: %s: cannot open\n", scorePath);
    return 1;
  }
  Score score;
  std::string error;
  std::vector<uint8_t> image;
  // The || stops at the first failure, so composeSong runs only on a score that parsed.
  if (!parseScore(std::string(text.begin(), text.end()), &score, &error) ||
      !composeSong(score, &image, &error)) {
    std::fprintf(stderr, "compose: %s: %s\n", scorePath, error.c_str());
    return 1;
  }
  if (!writeWholeFile(outPath, image)) {
    std::fprintf(stderr, "compose: %s: cannot write\n", outPath);
    return 1;
  }
  return 0;
}
