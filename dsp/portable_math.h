// Elementary functions computed with plain IEEE double arithmetic only (add, multiply, divide),
// so that tables built from them come out bit-identical on every target we build for; the C
// library's own exp and sin may differ in their last bit between platforms.
#pragma once

namespace dsp {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLn2 = 0.69314718055994530942;

// e^x, for the moderate arguments the section tables use (|x| below a few hundred).
double portableExp(double x);
// log2(x), for x above 0.
double portableLog2(double x);
// sin(pi * x), exact zeros at whole x.
double portableSinPi(double x);
// The modified Bessel function of the first kind, order 0 (the Kaiser window's shape).
double portableBesselI0(double x);

}  // namespace dsp
