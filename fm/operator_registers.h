// The operator registers' fields, which the OPN family's and the OPM's maps share at addresses of
// their own: each map names the field of each of its operator registers, and one write sets it.
#pragma once
#include <cstdint>

#include "fm/operator.h"

namespace fm {

enum class OperatorField : uint8_t {
  detuneMultiple,           // DT (DT1), MUL
  totalLevel,               // TL
  keyScaleAttack,           // KS, AR
  amDecay,                  // AM enable, DR (D1R)
  sustainRate,              // the OPN's SR
  coarseDetuneSecondDecay,  // the OPM's DT2, D2R
  sustainRelease,           // SL (D1L), RR
  ssgEnvelope,              // the OPN's SSG-type envelope
};

// Sets the field from `data` and what follows from it in the operator (rates, attenuation).
// True when the operator's frequency changed, which its map then refreshes.
bool writeOperatorField(FmOperator* op, OperatorField field, uint8_t data);

}  // namespace fm
