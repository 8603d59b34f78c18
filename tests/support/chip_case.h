// The reference cases of every chip as the tests read them: an S98 file (any version) as a list
// of register writes, each with the tick at which it acts, and the native-rate WAV renders
// beside them. The sample at which tick k begins is floor(k x tick seconds x native rate),
// worked out exactly in integers, as every reference folder's timing rule states.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CaseDevice {
  uint32_t type;  // S98 device type (4 OPNA, 5 OPM, 6 OPLL, 8 OPL2, ...)
  uint32_t clock;
  uint32_t panning;
};

struct CaseWrite {
  uint64_t tick;    // the write acts at the first sample of this tick
  uint32_t device;  // index in the device list
  uint32_t bank;    // 0: command 2k, 1: command 2k + 1
  uint32_t reg;
  uint8_t data;
};

struct ChipCase {
  uint32_t version = 0;
  uint32_t tickNumerator = 10, tickDenominator = 1000;  // one tick lasts numerator / denominator s
  std::vector<CaseDevice> devices;
  std::vector<CaseWrite> writes;
  uint64_t endTick = 0;  // the tick at which the stream's end byte is read
};

// False when the file cannot be read or is not an uncompressed S98 image of version 0 to 3.
bool readChipCase(const std::string& path, ChipCase* chipCase);

// The native sample at which `tick` begins, for a native rate of rateNumerator / rateDenominator
// samples a second (e.g. clock and the chip's clock divider).
uint64_t caseTickSample(const ChipCase& chipCase, uint64_t tick, uint64_t rateNumerator,
                        uint64_t rateDenominator);

// A 16-bit PCM WAV file: its channel count, sample-rate field and samples (interleaved).
struct CaseWav {
  int channels = 0;
  uint32_t sampleRate = 0;
  std::vector<int16_t> samples;
};
bool readCaseWav(const std::string& path, CaseWav* wav);

// How far two renders of equal layout agree: the share of identical samples, the largest
// difference and the first frame that differs (-1 when none does). A length mismatch counts the
// missing samples as differing.
struct CaseComparison {
  double identicalShare = 1;
  int largestDifference = 0;
  long firstDifferentFrame = -1;
};
CaseComparison compareCaseSamples(const std::vector<int16_t>& ours,
                                  const std::vector<int16_t>& reference, int channels);
