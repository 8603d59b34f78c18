// What the chips' case figures are measured with (the DCSG's and the AY-3-8910's), on a stretch of
// native-rate mono samples.
#pragma once
#include <cstddef>
#include <cstdint>

struct SampleSpan {
  const int32_t* samples;
  size_t count;
};

// The pitch of a lone square or pulse wave from its rising edges: the edges found, less one,
// over the samples from the first to the last, times the rate. 0 with fewer than two edges.
double risingEdgePitch(SampleSpan span, double rate);
// The samples between moves of a noise shift register: every change of the output falls on a
// shift, so the greatest common divisor of the distances between changes. 0 with fewer than two.
size_t samplesPerShift(SampleSpan span);
// The root mean square about the span's mean.
double acRms(SampleSpan span);
// The share of samples above zero.
double shareAboveZero(SampleSpan span);
// The amplitude of the component at `frequency` Hz, under a Hann window.
double componentAmplitude(SampleSpan span, double frequency, double rate);
