// Register programs drawn at random for the OPL tests: every register of both banks and every
// value, keys and the global registers written often enough that envelopes, rhythm, 4-operator
// pairs, NEW and CSM all come and go, between stretches of samples of random length.
#pragma once
#include <cstdint>
#include <random>
#include <vector>

struct RandomWrite {
  uint32_t bank, reg;
  uint8_t data;
};

struct RandomStep {
  std::vector<RandomWrite> writes;  // applied before the stretch
  int frames;
};

std::vector<RandomStep> randomProgram(uint32_t seed, int steps, int longestStretch);
