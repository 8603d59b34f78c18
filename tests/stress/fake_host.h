// The stand-in host of the stress program: an output module whose Open and CanWrite answers
// vary (Open fails now and then), visualisation and DSP hooks (the DSP hook sometimes doubles a
// block), and the bookkeeping that checks every call the module makes into them.
#pragma once
#include <cstdint>
#include <string>

#include "host/host_interface.h"

// The most an output module takes in one Write; a block doubled by the DSP hook (10,584 bytes)
// comes in two.
constexpr int kLargestWriteBytes = 8192;
constexpr int kBlockFrames = 1323;

struct FakeHostTotals {
  int successfulOpens;
  int failedOpens;
  int closes;
  int visualisationDeInits;
  int64_t writes;
  int64_t bytesWritten;
  int largestWrite;
  int flushes;
  int dspBlocksDoubled;
};

// Fills the host's members of the module's record: its hooks and `outMod`.
void installFakeHost(host::In_Module* module, uint64_t seed);

// While quiet, the module must make no call that only its play thread makes (a Stop has
// returned and no Play has been issued since).
void setFakeHostQuiet(bool quiet);
// True while an output opened by the module has not been closed again.
bool fakeHostOutputOpen();

FakeHostTotals fakeHostTotals();

// Records a broken invariant; the first 16 are printed as they happen.
void reportViolation(const std::string& message);
int violationCount();
void printViolationSummary();

// A pseudo-random number shared by every thread of the program, reproducible from the seed.
uint64_t nextRandom();
