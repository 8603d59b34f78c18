// The model and the fast FM engine as one chip (the OPNA, the OPN2 or the OPM), driven side by
// side with the same writes: every output sample (the sums of both sides as the model gives
// them) and, after every run of samples, every operator's phase, envelope level and envelope
// state compared. A difference is described in full: the sample, the side, each
// channel's share of the sample on both, the operators that differ and the last writes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "fm_model.h"

namespace fm_model {

class FastEnginePair {
 public:
  explicit FastEnginePair(FmChip chip = FmChip::opna);
  ~FastEnginePair();
  FmChip chip() const;
  // A write to a register: for the OPN family 0x000-0x0FF in the first bank, 0x100 + r for
  // register r of the second; for the OPM 0x00-0xFF.
  void write(uint32_t address, uint8_t data);
  // Runs both for `count` samples in one call of the fast engine; false at the first
  // difference, which mismatch() then describes.
  bool generate(int count);
  uint64_t samples() const;
  const std::string& mismatch() const;
  // The largest output seen so far on either side, to tell a program that sounds from one that
  // stays silent.
  int32_t loudest() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace fm_model
