// Edge counting, shift grids, levels and a windowed single-frequency transform.
#include "support/signal_measures.h"

#include <cmath>
#include <numeric>

// Any rise over the previous sample counts as an edge, so the wave must have no ripple. Edges at
// 10, 20 and 30 at a rate of 1000 span two periods in 20 samples: 100 Hz.
double risingEdgePitch(SampleSpan span, double rate) {
  size_t first = 0, last = 0, edges = 0;
  for (size_t i = 1; i < span.count; ++i) {
    if (span.samples[i] <= span.samples[i - 1]) continue;
    if (edges++ == 0) first = i;
    last = i;
  }
  return edges < 2 ? 0 : rate * static_cast<double>(edges - 1) / static_cast<double>(last - first);
}

size_t samplesPerShift(SampleSpan span) {
  size_t divisor = 0, previous = 0, changes = 0;
  for (size_t i = 1; i < span.count; ++i) {
    if (span.samples[i] == span.samples[i - 1]) continue;
    // The first change only sets the starting point. The divisor starts at 0, and gcd(0, n) is n,
    // so the first distance seeds it; distances of 6 and 9 then give 3.
    if (changes++ > 0) divisor = std::gcd(divisor, i - previous);
    previous = i;
  }
  return divisor;
}

double acRms(SampleSpan span) {
  if (span.count == 0) return 0;
  double mean = 0;
  for (size_t i = 0; i < span.count; ++i) mean += span.samples[i];
  mean /= static_cast<double>(span.count);
  double power = 0;
  for (size_t i = 0; i < span.count; ++i) power += (span.samples[i] - mean) * (span.samples[i] - mean);
  return std::sqrt(power / static_cast<double>(span.count));
}

double shareAboveZero(SampleSpan span) {
  size_t above = 0;
  for (size_t i = 0; i < span.count; ++i) above += span.samples[i] > 0;
  return span.count ? static_cast<double>(above) / static_cast<double>(span.count) : 0;
}

double componentAmplitude(SampleSpan span, double frequency, double rate) {
  const double pi = std::acos(-1.0);
  double real = 0, imaginary = 0, weights = 0;
  for (size_t i = 0; i < span.count; ++i) {
    const double weight = 0.5 - 0.5 * std::cos(2 * pi * static_cast<double>(i) / static_cast<double>(span.count));
    const double angle = 2 * pi * frequency * static_cast<double>(i) / rate;
    real += weight * span.samples[i] * std::cos(angle);
    imaginary += weight * span.samples[i] * std::sin(angle);
    weights += weight;
  }
  // Multiplying a sine by its own kind averages to half its amplitude, hence the factor of 2.
  // Dividing by the summed weights undoes the window's loss, and the hypotenuse makes the result
  // independent of phase.
  return 2 * std::hypot(real, imaginary) / weights;
}
