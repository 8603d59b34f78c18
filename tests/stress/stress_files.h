// The files the stress and leak programs play: songs in every accepted form, files in every
// rejected form, damaged files that still load, and names that lead nowhere.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class FixtureKind {
  playable,  // loads, with the title and length given
  damaged,   // loads, but its stream or offsets run outside the image
  rejected,  // the loader refuses it
  missing,   // no readable file at that name
  longName,  // a good song whose path is longer than the 255 characters the module remembers;
             // what it shows for it is the module's choice, so only its safety is checked
};

struct Fixture {
  std::string path;
  FixtureKind kind;
  std::string title;  // playable: the title GetFileInfo gives for an empty title buffer
  int lengthMs;       // playable: the length GetFileInfo and GetLength give
};

// One of the files as bytes, before it is written anywhere.
struct FixtureFile {
  const char* name;
  FixtureKind kind;
  std::vector<uint8_t> contents;
  std::string title;
  int lengthMs;
};
std::vector<FixtureFile> fixtureFiles();

// Writes the files into folder (which ends in a separator) and adds the names that lead nowhere,
// and a song under a path of more than 255 characters where the system allows one. Empty when
// one of the other files cannot be written.
std::vector<Fixture> writeFixtures(const std::string& folder);
