// The model's envelope generator: effective rates, the step each rate takes on a tick, key on
// and off, the tick's transitions and step, and the SSG-type envelope's end-of-cycle check.
#pragma once
#include <cstdint>

#include "fm_model.h"

namespace fm_model {

// How the chips' envelopes differ.
struct EnvelopeRules {
  bool sustainAtOrAbove;  // decay ends once the level reaches the target (OPM), not in its window
  bool forcedOff;         // outside the attack a level from 0x3F0 on drops to silence and release
};

// The 6-bit rate of a 5-bit rate with the key-scale value; a rate of 0 stays 0.
uint32_t effectiveRate(uint32_t rate5, uint32_t keyScaleValue);
// The operator's 6-bit rate in its current state, for the operator's 5-bit key code.
uint32_t stateRate(const ModelOperator& op, uint32_t keyCode);
// The step size (0, 1, 2, 4 or 8) of a 6-bit rate on envelope tick number `tick` (1, 2, ...).
uint32_t envelopeStep(uint32_t rate, uint32_t tick);

inline bool operatorKeyed(const ModelOperator& op) { return op.keyRegister || op.csmKey; }
// Sets the operator's two key sources (the key register's bit and CSM's key-on); a change of the
// key they make together starts an attack or a release, at once.
void setOperatorKey(ModelOperator* op, bool keyRegister, bool csmKey, uint32_t keyCode);

void envelopeTick(ModelOperator* op, uint32_t keyCode, uint32_t tick, const EnvelopeRules& rules);
// Run every sample while the SSG-type envelope is on.
void ssgEnvelopeCheck(ModelOperator* op, uint32_t keyCode);

// The level the operator is heard at, before total level and tremolo: with the SSG-type
// envelope's inversion in force, 0x200 - level.
uint32_t heardLevel(const ModelOperator& op);

constexpr uint16_t kSilentLevel = 1023;
constexpr uint16_t kSsgEnvelopeEnd = 0x200;

inline bool ssgEnvelopeOn(const ModelOperator& op) { return (op.ssgMode & 8) != 0; }

}  // namespace fm_model
