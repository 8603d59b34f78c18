// Fuzz target: the one emulated YM2608, and every other kind of chip the module's device maker
// makes for a song's devices (OPN2, OPM, DCSG, OPLL, OPL, OPL2, OPL3, and YM2608s for further
// OPNA, OPN and PSG devices, an AY-3-8910's among them), driven by an arbitrary stream of register
// writes (both banks, all 512 addresses, ADPCM memory writes included), mixes, resets, volume
// changes and changes of the device driven; chip_ops.h gives the encoding. Each input starts from
// the SoundChip and reset chips with every volume at 0, initialised once as the module does, with
// a rhythm kit loaded so the rhythm section plays. The made chips are kept from input to input,
// so that no input designs a filter.
//
// Each mix goes into a block of exactly its size, so that writing past it is caught.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "chip/sound_chip.h"
#include "chip_ops.h"
#include "chip_with_kit.h"
#include "ssg/variant.h"
#include "tests/support/sound_chip_calls.h"

using namespace chip;

namespace {
// Audio per input is bounded so that every input stays quick.
constexpr int32_t kFramesPerInput = 8820;

// The devices an F5 record picks, each at its chip's usual clock (the OPN family's as the
// OPN-equivalent clock: the AY-3-8910's is four times an MSX's 1789773 Hz); the first is the
// SoundChip. New kinds go at the end, so that the seeds' kind numbers keep their devices.
struct FuzzedDevice {
  song::DeviceRole role;
  uint32_t clock;
  ssg::Variant ssgVariant;
};
constexpr FuzzedDevice kDevices[] = {
    {song::DeviceRole::opna, 3993600, ssg::Variant::kYm2149},  {song::DeviceRole::opn2, 7670453, ssg::Variant::kYm2149},
    {song::DeviceRole::opm, 4000000, ssg::Variant::kYm2149},   {song::DeviceRole::dcsg, 3579545, ssg::Variant::kYm2149},
    {song::DeviceRole::opna, 3993600, ssg::Variant::kYm2149},  {song::DeviceRole::opn, 3993600, ssg::Variant::kYm2149},
    {song::DeviceRole::psg, 3993600, ssg::Variant::kYm2149},   {song::DeviceRole::opll, 3579545, ssg::Variant::kYm2149},
    {song::DeviceRole::opl, 3579545, ssg::Variant::kYm2149},   {song::DeviceRole::opl2, 3579545, ssg::Variant::kYm2149},
    {song::DeviceRole::opl3, 14318180, ssg::Variant::kYm2149}, {song::DeviceRole::psg, 7159092, ssg::Variant::kAy38910},
};
constexpr size_t kDeviceKinds = sizeof kDevices / sizeof kDevices[0];
dsp::SoundDevice* devices[kDeviceKinds];

// The device of kind `kind`: the SoundChip, or a chip made once by the module's maker (the first
// acquire gives the SoundChip itself to the OPN family, which the first kind already drives).
dsp::SoundDevice* deviceOfKind(size_t kind) {
  if (devices[kind] == nullptr) {
    song::DevicePlan plan{};
    plan.role = kDevices[kind].role;
    plan.clock = kDevices[kind].clock;
    plan.fmPanning = 0xC0;
    plan.ssgVariant = kDevices[kind].ssgVariant;
    song::DeviceMaker* maker = soundChipMaker();
    devices[kind] = maker->acquire(maker, plan);
  }
  return devices[kind];
}

void setVolume(uint8_t which, uint8_t value) {
  static const int32_t extremes[] = {INT32_MIN, INT32_MAX, -1000000, 1000000, -21, 192, 169, 128};
  const int32_t amount = which >= 0x80 ? extremes[value % 8] : int32_t(int8_t(value));
  switch (which % 5) {
    case 0: chipSetFmVolume(amount); break;
    case 1: chipSetSsgVolume(amount); break;
    case 2: chipSetRhythmTotalVolume(amount); break;
    case 3: chipSetRhythmVolume(value % 6, 20 - int32_t(which >> 3)); break;
    default: chipSetAdpcmVolume(amount); break;
  }
}

void resetToStart() {
  chipReset();
  chipSetFmVolume(0);
  chipSetSsgVolume(0);
  chipSetRhythmTotalVolume(0);
  for (int i = 0; i < 6; ++i) chipSetRhythmVolume(i, 20);
  chipSetAdpcmVolume(0);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  initialiseChipWithRhythmKit();
  // The first kind asks first, so that it is the one given the SoundChip.
  for (size_t kind = 0; kind < kDeviceKinds; ++kind) deviceOfKind(kind);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  resetToStart();
  for (dsp::SoundDevice* device : devices) {
    if (device) device->reset(device);
  }
  dsp::SoundDevice* device = devices[0];
  int32_t framesLeft = kFramesPerInput;
  for (size_t at = 0; at + 3 <= size; at += 3) {
    const uint8_t kind = data[at], a = data[at + 1], d = data[at + 2];
    if (kind < kChipOpFirstSpecial || kind > kChipOpDevice) {
      device->write(device, kind & 1u, a, d);
      continue;
    }
    switch (kind) {
      case kChipOpMix: {
        const int32_t frames = 1 + (a | d << 8) % 4096;
        if (frames > framesLeft) break;
        framesLeft -= frames;
        std::vector<int32_t> block(size_t(frames) * 2, 0);
        device->mix(device, block.data(), frames);
        break;
      }
      case kChipOpReset:
        device->reset(device);
        break;
      case kChipOpDevice:
        if (dsp::SoundDevice* chosen = devices[a % kDeviceKinds]) {
          device = chosen;
          device->reset(device);
        }
        break;
      case kChipOpVolume:
        setVolume(a, d);
        break;
      case kChipOpMemoryWrite:
        chipWrite(0x100, 0x01);
        chipWrite(0x100, 0x60);
        chipWrite(0x101, d & 3);
        chipWrite(0x102, 0x00);
        chipWrite(0x103, a);
        chipWrite(0x104, 0xFF);
        chipWrite(0x105, 0xFF);
        chipWrite(0x10C, 0xFF);
        chipWrite(0x10D, 0xFF);
        break;
      case kChipOpAdpcmPlay:
        chipWrite(0x100, 0x01);
        chipWrite(0x101, 0xC0);
        chipWrite(0x102, 0x00);
        chipWrite(0x103, 0x00);
        chipWrite(0x104, 0xFF);
        chipWrite(0x105, 0xFF);
        chipWrite(0x109, a);
        chipWrite(0x10A, d);
        chipWrite(0x10B, 0xFF);
        chipWrite(0x100, 0xA0);
        break;
    }
  }
  return 0;
}
