// write-player-fixtures FOLDER [DEMO.s98]: writes the songs of the Wine render comparison into
// FOLDER, with the later-version rewrites of DEMO.s98 when it is named.
#include <cstdio>

#include "fixture_songs.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: write-player-fixtures FOLDER [DEMO.s98]\n");
    return 2;
  }
  if (!writeComparisonFixtures(argv[1], argc == 3 ? argv[2] : "")) {
    std::fprintf(stderr, "write-player-fixtures: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
