// The OPL core's plain model: the same chip state stepped one sample at a time, every operator's
// envelope clocked and phase advanced, then every channel's connection worked out directly. The
// module makes its samples in blocks; the tests hold those blocks to this model.
#pragma once
#include <cstdint>

#include "opl/chip.h"

// `frames` samples of `chip`, as opl::Chip::generate lays them out.
void plainGenerate(opl::Chip* chip, int32_t* out, int frames);

// Adds a failure for every part of the two chips' running state that differs.
void expectSameState(const opl::Chip& a, const opl::Chip& b);
