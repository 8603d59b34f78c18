// write-player-fixtures FOLDER: writes the songs of the Wine render comparison into FOLDER.
#include <cstdio>

#include "fixture_songs.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write-player-fixtures FOLDER\n");
    return 2;
  }
  if (!writeComparisonFixtures(argv[1])) {
    std::fprintf(stderr, "write-player-fixtures: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
