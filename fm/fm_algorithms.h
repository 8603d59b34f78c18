// The eight algorithms of the 4-operator chips: which operator outputs feed which operator and
// which are carriers. The OPN's ALG and the OPM's CON number the same eight topologies alike.
#pragma once
#include <cstdint>

namespace fm {

// Which operator outputs feed which operator (-1 = connected), and which are carriers. Every
// connection uses the current sample's output.
struct Connections {
  int32_t op1ToOp2, op1ToOp3, op2ToOp3, op1ToOp4, op2ToOp4, op3ToOp4;
  int32_t carrier[4];
};
inline constexpr Connections kAlgorithms[8] = {
    {-1, 0, -1, 0, 0, -1, {0, 0, 0, -1}},      // 1 > 2 > 3 > 4
    {0, -1, -1, 0, 0, -1, {0, 0, 0, -1}},      // (1 + 2) > 3 > 4
    {0, 0, -1, -1, 0, -1, {0, 0, 0, -1}},      // (1 + (2 > 3)) > 4
    {-1, 0, 0, 0, -1, -1, {0, 0, 0, -1}},      // ((1 > 2) + 3) > 4
    {-1, 0, 0, 0, 0, -1, {0, -1, 0, -1}},      // (1 > 2) + (3 > 4)
    {-1, -1, 0, -1, 0, 0, {0, -1, -1, -1}},    // 1 > (2, 3, 4)
    {-1, 0, 0, 0, 0, 0, {0, -1, -1, -1}},      // (1 > 2) + 3 + 4
    {0, 0, 0, 0, 0, 0, {-1, -1, -1, -1}},      // 1 + 2 + 3 + 4
};

}  // namespace fm
