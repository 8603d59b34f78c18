// Kaiser-windowed sinc (see the header).
#include "dsp/windowed_sinc.h"

#include <cmath>

#include "dsp/portable_math.h"

namespace dsp {

KaiserWindow kaiserWindow(double beta) { return {beta, portableBesselI0(beta)}; }

double kaiserWindowedSinc(double distance, double bandwidth, double halfWidth, const KaiserWindow& window) {
  double edge = distance / halfWidth, inside = 1 - edge * edge;
  // Past the edge `inside` is negative (distance 12, halfWidth 8 gives -1.25); clamping it to 0
  // keeps the root real, so the weight stays at I0(0) / peak.
  double weight = portableBesselI0(window.beta * std::sqrt(inside > 0 ? inside : 0)) / window.peak;
  double x = bandwidth * distance;
  // At the centre the quotient would be 0 / 0, a NaN, so sinc takes its limit, 1.
  double sinc = x == 0 ? 1 : portableSinPi(x) / (kPi * x);
  return bandwidth * sinc * weight;
}

}  // namespace dsp
