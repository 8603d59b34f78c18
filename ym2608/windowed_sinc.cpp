// Kaiser-windowed sinc (see the header).
#include "ym2608/windowed_sinc.h"

#include <cmath>

#include "ym2608/portable_math.h"

// Tapers a sinc, whose peak at distance 0 equals `bandwidth`, with a Kaiser window.
double kaiserWindowedSinc(double distance, double bandwidth, double halfWidth, double beta) {
  double edge = distance / halfWidth, inside = 1 - edge * edge;
  // Beyond halfWidth the clamp avoids a negative root; the window stays at 1 / I0(beta).
  double window = portableBesselI0(beta * std::sqrt(inside > 0 ? inside : 0)) / portableBesselI0(beta);
  double x = bandwidth * distance;
  double sinc = x == 0 ? 1 : portableSinPi(x) / (kPi * x);
  return bandwidth * sinc * window;
}
