// band-snr REFERENCE.wav TEST.wav RATE LOW_HZ HIGH_HZ: the ratio of the reference's power to the
// power of the difference TEST - REFERENCE, both counted only between LOW_HZ and HIGH_HZ, over
// the frames the two files share. Both files hold 16-bit PCM stereo at RATE frames a second
// (their header rates are not consulted, so a file relabelled for an external resampler reads
// alike). Spectra come from Hann-windowed blocks of 8192 frames overlapping by half; prints the
// figure in dB.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "dsp/portable_math.h"

using namespace dsp;

namespace {

constexpr size_t kBlock = 8192;

uint32_t readLe(const std::vector<uint8_t>& bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) value |= uint32_t(bytes[at + i]) << (8 * i);
  return value;
}

// The samples of the data chunk of a 16-bit stereo PCM WAV file, interleaved; false when the file
// is not one.
bool readStereoWav(const char* path, std::vector<int16_t>* samples) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(file);
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return false;
  bool stereo16 = false;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    uint32_t size = readLe(bytes, at + 4, 4);
    size_t body = at + 8, end = size > bytes.size() - body ? bytes.size() : body + size;
    if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && end - body >= 16) {
      stereo16 = readLe(bytes, body, 2) == 1 && readLe(bytes, body + 2, 2) == 2 && readLe(bytes, body + 14, 2) == 16;
    } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
      if (!stereo16) return false;
      for (size_t i = body; i + 1 < end; i += 2) samples->push_back(int16_t(readLe(bytes, i, 2)));
      return true;
    }
    at = body + size + (size & 1);
  }
  return false;
}

// In-place radix-2 FFT of a power-of-two length.
void fft(std::vector<std::complex<double>>& data) {
  const size_t n = data.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(data[i], data[j]);
  }
  for (size_t length = 2; length <= n; length <<= 1) {
    std::complex<double> turn = std::polar(1.0, -2 * dsp::kPi / double(length));
    for (size_t start = 0; start < n; start += length) {
      std::complex<double> w = 1;
      for (size_t k = 0; k < length / 2; ++k, w *= turn) {
        std::complex<double> a = data[start + k], b = data[start + k + length / 2] * w;
        data[start + k] = a + b;
        data[start + k + length / 2] = a - b;
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: band-snr REFERENCE.wav TEST.wav RATE LOW_HZ HIGH_HZ\n");
    return 2;
  }
  std::vector<int16_t> reference, test;
  for (const auto& [path, samples] : {std::make_pair(argv[1], &reference), std::make_pair(argv[2], &test)}) {
    if (!readStereoWav(path, samples)) {
      std::fprintf(stderr, "band-snr: %s is not a 16-bit stereo PCM WAV file\n", path);
      return 1;
    }
  }
  const double rate = std::atof(argv[3]), low = std::atof(argv[4]), high = std::atof(argv[5]);
  const size_t frames = std::min(reference.size(), test.size()) / 2;
  if (rate <= 0 || low < 0 || high <= low || frames < kBlock) {
    std::fprintf(stderr, "band-snr: need a positive rate, 0 <= LOW_HZ < HIGH_HZ and %zu frames or more\n", kBlock);
    return 2;
  }
  const size_t first = size_t(std::ceil(low * kBlock / rate)), last = size_t(std::floor(high * kBlock / rate));
  std::vector<double> window(kBlock);
  for (size_t i = 0; i < kBlock; ++i) window[i] = 0.5 - 0.5 * std::cos(2 * dsp::kPi * double(i) / kBlock);
  double signal = 0, noise = 0;
  std::vector<std::complex<double>> ref(kBlock), diff(kBlock);
  for (size_t start = 0; start + kBlock <= frames; start += kBlock / 2) {
    for (int side = 0; side < 2; ++side) {
      for (size_t i = 0; i < kBlock; ++i) {
        double r = reference[2 * (start + i) + side], t = test[2 * (start + i) + side];
        ref[i] = r * window[i];
        diff[i] = (t - r) * window[i];
      }
      fft(ref);
      fft(diff);
      for (size_t k = first; k <= last && k < kBlock / 2; ++k) {
        signal += std::norm(ref[k]);
        noise += std::norm(diff[k]);
      }
    }
  }
  std::printf("%.2f dB\n", noise > 0 ? 10 * std::log10(signal / noise) : INFINITY);
  return 0;
}
