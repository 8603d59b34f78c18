// A plain model of the OPLL for the tests: every parameter read from the registers on every
// sample, one operator at a time, with nothing cached and nothing skipped. The chip's fast sample
// loop is tested against it.
#pragma once
#include <cstdint>

namespace plain_opll {

class PlainOpll {
 public:
  PlainOpll() { reset(); }
  void reset();
  void write(uint32_t bank, uint32_t reg, uint8_t data);
  void generate(int32_t* out, int frames);

 private:
  enum class State { damp, attack, decay, sustain, release };
  struct Operator {
    uint32_t phase;
    int level;
    State state;
    bool keyed;
    int output, previousOutput;
    int attenuation;  // this sample's, or -1 for an envelope above 0x380: silent
    bool halfSine;
  };
  bool key(int op) const;
  void sample(int32_t* melody, int32_t* rhythm);
  void operatorSample(int channel, int slot, int pm, int am, uint32_t counter);
  int output(int index, uint32_t phase) const;

  uint8_t registers_[0x40];
  Operator operators_[18];
  uint32_t envelopeCounter_, amCounter_, vibratoCounter_, noise_;
  bool wentOff_[18], wentOn_[18];  // the key's moves in writes since the last sample
};

}  // namespace plain_opll
