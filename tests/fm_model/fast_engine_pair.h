// The model, as an OPNA, and the fast FM engine driven side by side with the same writes: every
// output sample and, after every run of samples, every operator's phase, envelope level and
// envelope state compared. A difference is described in full: the sample, the side, each
// channel's share of the sample on both, the operators that differ and the last writes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace fm_model {

class FastEnginePair {
 public:
  FastEnginePair();
  ~FastEnginePair();
  // A write to an FM register: 0x21-0xB6 of the first bank, 0x130-0x1B6 of the second.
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
