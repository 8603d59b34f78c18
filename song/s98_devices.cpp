// The plan for each S98 device type, and the registers each role keeps.
//
// Clocks: the chip computes from its OPN-equivalent clock C (FM at C/72, SSG tone C/(64 TP)). An
// OPNA's input clock is 2C, an OPN's is C, a YM2149's is C/2 (it halves its input clock and its
// tone is input/(32 TP)) and an AY-3-8910's is C/4 (tone input/(16 TP)). The AY-3-8910 also has
// its own envelope steps and DAC: its SSG plays as that variant.
//
// Panning of the mono devices: a set bit mutes one side. PSG: bit 2k channel k left, 2k + 1
// channel k right; OPN: the same for its SSG, bit 6 its FM left, bit 7 its FM right; the other
// mono chips (DCSG, OPLL, OPL, OPL2): bit 0 left, bit 1 right. The OPL3 is stereo itself.
#include "song/s98_devices.h"

#include "sn76489/machine_variant.h"

namespace song {

namespace {

struct RoleOfType {
  S98DeviceType type;
  DeviceRole role;
  uint32_t clockMultiple;  // OPN-equivalent clock = input clock * multiple / divisor
  uint32_t clockDivisor;
  ssg::Variant ssgVariant;
};

constexpr RoleOfType kRoles[] = {
    {S98DeviceType::opnaYm2608, DeviceRole::opna, 1, 2, ssg::Variant::kYm2149},
    {S98DeviceType::opnYm2203, DeviceRole::opn, 1, 1, ssg::Variant::kYm2149},
    {S98DeviceType::psgYm2149, DeviceRole::psg, 2, 1, ssg::Variant::kYm2149},
    {S98DeviceType::psgAy38910, DeviceRole::psg, 4, 1, ssg::Variant::kAy38910},
    {S98DeviceType::dcsgSn76489, DeviceRole::dcsg, 1, 1, ssg::Variant::kYm2149},
    {S98DeviceType::opn2Ym2612, DeviceRole::opn2, 1, 1, ssg::Variant::kYm2149},
    {S98DeviceType::opmYm2151, DeviceRole::opm, 1, 1, ssg::Variant::kYm2149},
    {S98DeviceType::opllYm2413, DeviceRole::opll, 1, 1, ssg::Variant::kYm2149},
    {S98DeviceType::oplYm3526, DeviceRole::opl, 1, 1, ssg::Variant::kYm2149},
    {S98DeviceType::opl2Ym3812, DeviceRole::opl2, 1, 1, ssg::Variant::kYm2149},
    {S98DeviceType::opl3Ymf262, DeviceRole::opl3, 1, 1, ssg::Variant::kYm2149},
};

struct RegisterRange {
  uint32_t first, last;
};

// First-bank registers of an OPNA that an OPN lacks: the rhythm section, the LFO, the
// six-channel mode, and the stereo and LFO-sensitivity registers of channels 1 to 3.
constexpr RegisterRange kOpnLacks[] = {{0x10, 0x1F}, {0x22, 0x22}, {0x29, 0x29}, {0xB4, 0xB6}};
constexpr uint32_t kSsgLast = 0x0F;
constexpr uint32_t kSecondBank = 0x100;
constexpr uint32_t kKeyRegister = 0x28;
constexpr uint32_t kKeyChannelsFourToSix = 0x04;  // an OPN's key register selects channels 1-3 only
constexpr uint32_t kStereoBoth = 0xC0;
constexpr uint32_t kFmLeftMuted = 0x40, kFmRightMuted = 0x80;
constexpr uint32_t kMonoLeftMuted = 0x01, kMonoRightMuted = 0x02;

uint8_t ssgSide(uint32_t panning, int side) {
  uint8_t muted = 0;
  for (int channel = 0; channel < 3; ++channel) {
    if (panning >> (2 * channel + side) & 1) muted |= uint8_t(1 << channel);
  }
  return muted;
}

}  // namespace

DevicePlan planDevice(const S98Device& device) {
  DevicePlan plan = {DeviceRole::skipped, 0, 0, 0, kStereoBoth, false, false,
                     uint8_t(sn76489::kDefaultVariant), ssg::Variant::kYm2149};
  for (const RoleOfType& entry : kRoles) {
    if (device.type != uint32_t(entry.type)) continue;
    const uint64_t clock = uint64_t(device.clock) * entry.clockMultiple / entry.clockDivisor;
    if (clock < kLowestChipClock || clock > kHighestChipClock) return plan;
    plan.role = entry.role;
    plan.clock = uint32_t(clock);
    plan.ssgVariant = entry.ssgVariant;
    // Stereo chips pan themselves: their panning is unused.
    if (entry.role == DeviceRole::opna || entry.role == DeviceRole::opn2 || entry.role == DeviceRole::opm ||
        entry.role == DeviceRole::opl3)
      return plan;
    if (entry.role == DeviceRole::dcsg || entry.role == DeviceRole::opll || entry.role == DeviceRole::opl ||
        entry.role == DeviceRole::opl2) {
      plan.mutedLeft = (device.panning & kMonoLeftMuted) != 0;
      plan.mutedRight = (device.panning & kMonoRightMuted) != 0;
      return plan;
    }
    plan.ssgMutedLeft = ssgSide(device.panning, 0);
    plan.ssgMutedRight = ssgSide(device.panning, 1);
    plan.fmPanning = uint8_t((device.panning & kFmLeftMuted ? 0 : 0x80) |
                             (device.panning & kFmRightMuted ? 0 : 0x40));
    return plan;
  }
  return plan;
}

void planDevices(const S98Layout& layout, DevicePlan* plans) {
  uint32_t playing = 0, onYm2608 = 0;
  for (uint32_t i = 0; i < layout.deviceCount; ++i) {
    plans[i] = planDevice(layout.devices[i]);
    const DeviceRole role = plans[i].role;
    if (role == DeviceRole::skipped) continue;
    const bool opnFamily = role == DeviceRole::opna || role == DeviceRole::opn || role == DeviceRole::psg;
    if (playing == kMostPlayingDevices || (opnFamily && onYm2608 == kMostPlayingOpnFamily)) {
      plans[i].role = DeviceRole::skipped;
      continue;
    }
    ++playing;
    if (opnFamily) ++onYm2608;
  }
}

bool deviceTakesWrite(DeviceRole role, uint32_t address, uint32_t data) {
  switch (role) {
    case DeviceRole::opna:
    case DeviceRole::dcsg:
    case DeviceRole::opll:
    case DeviceRole::opl:
    case DeviceRole::opl2:
    case DeviceRole::opl3:
    case DeviceRole::opn2:  // the chips ignore the registers they lack
      return true;
    case DeviceRole::opm:
      return address < kSecondBank;  // one bank
    case DeviceRole::psg:
      return address <= kSsgLast;
    case DeviceRole::opn:
      if (address >= kSecondBank) return false;
      if (address == kKeyRegister && (data & kKeyChannelsFourToSix)) return false;
      for (const RegisterRange& range : kOpnLacks) {
        if (address >= range.first && address <= range.last) return false;
      }
      return true;
    case DeviceRole::skipped:
      break;
  }
  return false;
}

int deviceStartWrites(const DevicePlan& plan, ChipWrite* writes) {
  switch (plan.role) {
    case DeviceRole::opna:
      writes[0] = {0x29, 0x9F};  // bit 7: channels 4 to 6 on; low bits as after reset
      return 1;
    case DeviceRole::opn:
      for (int channel = 0; channel < 3; ++channel) writes[channel] = {0xB4u + channel, plan.fmPanning};
      return 3;
    case DeviceRole::psg:
    case DeviceRole::dcsg:
    case DeviceRole::opll:
    case DeviceRole::opl:
    case DeviceRole::opl2:
    case DeviceRole::opl3:
    case DeviceRole::opn2:
    case DeviceRole::opm:
    case DeviceRole::skipped:
      break;
  }
  return 0;
}

}  // namespace song
