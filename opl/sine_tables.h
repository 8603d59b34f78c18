// The operators' two ROM tables, computed when the module is compiled: the log-sine of a quarter
// wave (attenuation in 1/256 octave) and the fractional powers of two that turn an attenuation
// back into a level. The series below use only add, multiply and divide, evaluated by the
// compiler, so that every target holds the same tables; the entries are checked against the
// chip's figures where they are made.
#pragma once
#include <array>
#include <cstdint>

namespace opl {

namespace series {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLn2 = 0.69314718055994530942;

// sin(x) for 0 <= x <= pi/2, by its Taylor series.
constexpr double sine(double x) {
  double term = x, sum = x;
  for (int k = 1; k < 24; ++k) {
    term *= -x * x / ((2.0 * k) * (2.0 * k + 1));
    sum += term;
  }
  return sum;
}

// log2(x) for x > 0: the power of two taken out exactly, the rest as 2 atanh((m - 1) / (m + 1)).
constexpr double log2(double x) {
  int exponent = 0;
  while (x < 1) x *= 2, --exponent;
  while (x >= 2) x /= 2, ++exponent;
  const double y = (x - 1) / (x + 1);
  double power = y, sum = 0;
  for (int k = 0; k < 40; ++k) {
    sum += power / (2 * k + 1);
    power *= y * y;
  }
  return exponent + 2 * sum / kLn2;
}

// 2^f for 0 <= f < 1, by the series of e^(f ln 2).
constexpr double exp2(double f) {
  const double x = f * kLn2;
  double term = 1, sum = 1;
  for (int k = 1; k < 30; ++k) {
    term *= x / k;
    sum += term;
  }
  return sum;
}

constexpr int roundedNonNegative(double v) { return static_cast<int>(v + 0.5); }

}  // namespace series

// logSine[i] = round(-log2(sin((i + 0.5) pi / 512)) x 256), the attenuation of a quarter wave.
constexpr std::array<uint16_t, 256> makeLogSine() {
  std::array<uint16_t, 256> table{};
  for (int i = 0; i < 256; ++i)
    table[i] = static_cast<uint16_t>(
        series::roundedNonNegative(-series::log2(series::sine((i + 0.5) * series::kPi / 512)) * 256));
  return table;
}

// exponent[i] = round((2^(i / 256) - 1) x 1024), the mantissa of a level.
constexpr std::array<uint16_t, 256> makeExponent() {
  std::array<uint16_t, 256> table{};
  for (int i = 0; i < 256; ++i)
    table[i] = static_cast<uint16_t>(series::roundedNonNegative((series::exp2(i / 256.0) - 1) * 1024));
  return table;
}

inline constexpr std::array<uint16_t, 256> kLogSine = makeLogSine();
inline constexpr std::array<uint16_t, 256> kExponent = makeExponent();

constexpr int tableSum(const std::array<uint16_t, 256>& table) {
  int sum = 0;
  for (uint16_t v : table) sum += v;
  return sum;
}
static_assert(kLogSine[0] == 2137 && kLogSine[64] == 352 && kLogSine[128] == 127 && kLogSine[192] == 29 &&
                  kLogSine[255] == 0 && tableSum(kLogSine) == 65406,
              "log-sine table differs from the chip's");
static_assert(kExponent[64] == 194 && kExponent[128] == 424 && kExponent[192] == 698 && kExponent[255] == 1018 &&
                  tableSum(kExponent) == 115543,
              "exponent table differs from the chip's");

}  // namespace opl
