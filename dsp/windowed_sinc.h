// The one filter designer of both resamplers (the output stage's and the sample kernel's): the
// impulse response of an ideal low-pass under a Kaiser window, computed with the portable series
// so that every target builds the same coefficients from it.
#pragma once

namespace dsp {

// A Kaiser window of shape `beta`, with its peak I0(beta), by which every tap is divided,
// computed once for a whole filter.
struct KaiserWindow {
  double beta;
  double peak;
};
KaiserWindow kaiserWindow(double beta);

// The response at `distance` samples from the centre of a low-pass passing `bandwidth` times
// the Nyquist frequency, under the window reaching `halfWidth` samples to either side (at and
// beyond its edges the window takes its edge value).
double kaiserWindowedSinc(double distance, double bandwidth, double halfWidth, const KaiserWindow& window);

}  // namespace dsp
