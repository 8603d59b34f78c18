// A reference case played through our OPL core at its native rate: each write applied before the
// first sample of its tick, the samples generated up to the end of the stream.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "opl/variant.h"
#include "support/chip_case.h"

// The variant for an S98 device type (7 OPL, 8 OPL2, 9 OPL3); false for any other.
bool caseVariant(uint32_t deviceType, opl::Variant* variant);

// Renders every write of `chipCase` (one device) on a chip of `variant`, in the reference's raw
// units clipped to 16 bits, frames interleaved as the chip makes them.
std::vector<int16_t> renderOplCase(const ChipCase& chipCase, opl::Variant variant);

// The case file and its native render, by case name, from the reference folder of its chip.
struct OplReferenceCase {
  ChipCase chipCase;
  CaseWav wav;
  opl::Variant variant;
};
bool readOplReference(const std::string& folder, const std::string& name, OplReferenceCase* reference);
