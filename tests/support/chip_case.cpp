// Reads the chip reference cases: S98 images of any version as timed writes, and 16-bit WAVs.
#include "support/chip_case.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

bool readFile(const std::string& path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The top byte is widened to unsigned before its shift, since a byte of 0x80 or more moved up 24
// places would reach the sign bit of an int. The caller must have checked that four bytes are
// there.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

constexpr uint32_t kDefaultOpnaClock = 7987200;
constexpr uint32_t kOpnaType = 4;
constexpr uint32_t kMostDevices = 64;

// Needs the version already set and an image of at least 28 bytes. Versions 0 and 1 get one
// default device, and so does version 3 with a count of 0. Version 2 stores no count, so its
// entries are read until one of type 0, the end of the image or the limit of 64.
bool readDevices(const std::vector<uint8_t>& image, ChipCase* chipCase) {
  chipCase->devices.clear();
  if (chipCase->version < 2) {
    chipCase->devices.push_back({kOpnaType, kDefaultOpnaClock, 0});
    return true;
  }
  uint32_t count = kMostDevices;
  if (chipCase->version == 3) {
    if (image.size() < 0x20) return false;
    count = le32(&image[0x1C]);
    if (count == 0) {
      chipCase->devices.push_back({kOpnaType, kDefaultOpnaClock, 0});
      return true;
    }
    // With at most 64 devices the write commands end at 127, well clear of the wait and end bytes
    // from 0xFD up.
    if (count > kMostDevices) return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = 0x20 + 16 * size_t(i);
    // A version 2 list may simply run into the end of the image once it has an entry; version 3
    // promised a count, so a cut list fails.
    if (at + 16 > image.size()) return chipCase->version == 2 && !chipCase->devices.empty();
    const uint32_t type = le32(&image[at]);
    if (chipCase->version == 2 && type == 0) break;
    chipCase->devices.push_back({type, le32(&image[at + 4]), le32(&image[at + 8])});
  }
  return !chipCase->devices.empty();
}

}  // namespace

bool readChipCase(const std::string& path, ChipCase* chipCase) {
  std::vector<uint8_t> image;
  if (!readFile(path, &image) || image.size() < 28 || std::memcmp(image.data(), "S98", 3) != 0)
    return false;
  if (image[3] < '0' || image[3] > '3') return false;
  *chipCase = ChipCase{};
  chipCase->version = uint32_t(image[3] - '0');
  if (chipCase->version == 0) {
    if (le32(&image[0x0C]) != 0) return false;  // a zlib-compressed image
  } else {
    const uint32_t numerator = le32(&image[4]), denominator = le32(&image[8]);
    // A stored zero stands for the default, which also keeps caseTickSample from dividing by zero.
    chipCase->tickNumerator = numerator ? numerator : 10;
    chipCase->tickDenominator = denominator ? denominator : 1000;
  }
  if (!readDevices(image, chipCase)) return false;
  size_t at = le32(&image[0x14]);
  uint64_t tick = 0;
  while (at < image.size()) {
    const uint8_t command = image[at++];
    // With two devices, commands 0 to 3 are writes: 3 means device 1, second bank, and 4 makes the
    // whole image invalid.
    if (command < 2 * chipCase->devices.size()) {
      if (at + 2 > image.size()) return false;
      chipCase->writes.push_back({tick, uint32_t(command / 2), uint32_t(command & 1), image[at], image[at + 1]});
      at += 2;
    } else if (command == 0xFF) {
      ++tick;
    } else if (command == 0xFE) {
      uint64_t count = 0;
      int shift = 0;
      uint8_t byte;
      do {
        if (at >= image.size()) return false;
        byte = image[at++];
        // Groups come lowest first: the bytes 0x83 0x01 give 3 + 128 = 131, so a wait of 133
        // ticks. Groups past the eighth are read but dropped, which keeps the shift inside 64
        // bits.
        if (shift < 56) count |= uint64_t(byte & 0x7F) << shift;
        shift += 7;
      } while (byte & 0x80);
      tick += count + 2;
    } else if (command == 0xFD) {
      // Only the end byte makes a case valid. On any failure after the header check, chipCase is
      // left partly filled.
      chipCase->endTick = tick;
      return true;
    } else {
      return false;
    }
  }
  return false;
}

uint64_t caseTickSample(const ChipCase& chipCase, uint64_t tick, uint64_t rateNumerator,
                        uint64_t rateDenominator) {
  // tick x numerator x rate / denominator, without overflow for any case length.
  const unsigned __int128 product =
      static_cast<unsigned __int128>(tick) * chipCase.tickNumerator * rateNumerator;
  // Dividing once, at the end, keeps rounding from adding up over ticks. At 10/1000 s a tick and a
  // rate of 7987200/144, tick 1 begins at sample 554 and tick 3 at 1664, not at 3 x 554 = 1662.
  return uint64_t(product / (static_cast<unsigned __int128>(chipCase.tickDenominator) * rateDenominator));
}

bool readCaseWav(const std::string& path, CaseWav* wav) {
  std::vector<uint8_t> bytes;
  if (!readFile(path, &bytes) || bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0)
    return false;
  *wav = CaseWav{};
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint32_t size = le32(&bytes[at + 4]);
    const uint8_t* body = &bytes[at + 8];
    if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && at + 8 + 16 <= bytes.size()) {
      wav->channels = body[2] | body[3] << 8;
      wav->sampleRate = le32(body + 4);
    }
    if (std::memcmp(&bytes[at], "data", 4) == 0) {
      // A size field larger than the file is cut to the bytes present, and an odd last byte is
      // dropped.
      const size_t available = std::min<size_t>(size, bytes.size() - at - 8) / 2;
      wav->samples.resize(available);
      std::memcpy(wav->samples.data(), body, available * 2);
      // The channel count is still 0 unless a format chunk came before the data, so that order is
      // required.
      return wav->channels > 0;
    }
    // Chunks are padded to an even length: one of 5 bytes moves the position by 8 + 5 + 1 = 14.
    at += 8 + size_t(size) + (size & 1);
  }
  return false;
}

CaseComparison compareCaseSamples(const std::vector<int16_t>& ours,
                                  const std::vector<int16_t>& reference, int channels) {
  CaseComparison comparison;
  const size_t count = std::max(ours.size(), reference.size());
  size_t identical = 0;
  for (size_t i = 0; i < count; ++i) {
    const bool both = i < ours.size() && i < reference.size();
    if (both && ours[i] == reference[i]) {
      ++identical;
      continue;
    }
    // Samples are interleaved, so in stereo sample 7 belongs to frame 3. A sample missing on one
    // side can set this frame and lowers the share, but leaves the largest difference alone.
    if (comparison.firstDifferentFrame < 0) comparison.firstDifferentFrame = long(i / size_t(channels));
    if (both) comparison.largestDifference = std::max(comparison.largestDifference, std::abs(ours[i] - reference[i]));
  }
  comparison.identicalShare = count ? double(identical) / double(count) : 1;
  return comparison;
}
