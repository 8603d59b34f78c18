// Series evaluations of exp, sin and I0 using only basic arithmetic (see the header for why).
#include "dsp/portable_math.h"

namespace dsp {

double portableExp(double x) {
  // e^x = (e^(x / 2^k))^(2^k): halve the argument until the Taylor series converges fast.
  int halvings = 0;
  double reduced = x;
  while (reduced > 0.5 || reduced < -0.5) {
    reduced /= 2;
    ++halvings;
  }
  double sum = 1, term = 1;
  for (int n = 1; n < 20; ++n) {
    term *= reduced / n;
    sum += term;
  }
  for (int i = 0; i < halvings; ++i) sum *= sum;
  return sum;
}

double portableSinPi(double x) {
  // Reduce to the first half period: sin(pi (k + f)) = (-1)^k sin(pi f), 0 <= f < 1.
  bool negative = x < 0;
  if (negative) x = -x;
  long long whole = static_cast<long long>(x);
  double fraction = x - static_cast<double>(whole);
  if (whole & 1) negative = !negative;
  if (fraction > 0.5) fraction = 1 - fraction;
  double angle = kPi * fraction, square = angle * angle;
  double sum = angle, term = angle;
  for (int n = 1; n < 12; ++n) {
    term *= -square / ((2 * n) * (2 * n + 1));
    sum += term;
  }
  return negative ? -sum : sum;
}

double portableBesselI0(double x) {
  // Up to 39 terms. Once the terms shrink (k^2 above x^2 / 4) and one no longer changes the
  // sum, no later, smaller one can either, so the sum is final there.
  double sum = 1, term = 1, quarterSquare = x * x / 4;
  for (int k = 1; k < 40; ++k) {
    double squareK = static_cast<double>(k) * k;
    term *= quarterSquare / squareK;
    double next = sum + term;
    if (next == sum && squareK > quarterSquare) break;
    sum = next;
  }
  return sum;
}

double portableLog2(double x) {
  // x = m * 2^e with m in [sqrt(1/2), sqrt(2)); ln m = 2 atanh(z), z = (m - 1) / (m + 1), whose
  // odd series converges fast for |z| < 0.18.
  int exponent = 0;
  double m = x;
  while (m >= 1.4142135623730951) {
    m /= 2;
    ++exponent;
  }
  while (m < 0.70710678118654752) {
    m *= 2;
    --exponent;
  }
  double z = (m - 1) / (m + 1), square = z * z, term = z, sum = 0;
  for (int n = 1; n < 40; n += 2) {
    sum += term / n;
    term *= square;
  }
  return exponent + 2 * sum / kLn2;
}

}  // namespace dsp
