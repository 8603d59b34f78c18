// Series evaluations of exp, sin and I0 using only basic arithmetic (see the header for why).
#include "ym2608/portable_math.h"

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
