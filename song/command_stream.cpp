// The bounded command decoder of the S98 stream.
#include "song/command_stream.h"

#include "song/s98_header.h"

namespace song {

namespace {
constexpr uint32_t kWriteLength = 3;  // command byte, register, data

// The two wait commands are matched before this bound is tested, so a byte from here up that still
// reaches the test ends the stream.
constexpr uint8_t kFirstNonWrite = 0x80;

StreamCommand endAt(uint32_t offset) { return {StreamCommandKind::end, 0, 0, 0, offset, 0}; }

// The clamp runs in 64 bits before the narrowing to int32_t, so even a saturated UINT64_MAX comes
// out as maxWaitTicks.
StreamCommand waitOf(uint64_t ticks, uint32_t next, int32_t maxWaitTicks) {
  if (ticks > uint64_t(maxWaitTicks)) ticks = uint64_t(maxWaitTicks);
  return {StreamCommandKind::wait, 0, 0, int32_t(ticks), next, 0};
}

// The count of a multi-tick wait: 7-bit groups, least significant first, bit 7 set on every
// byte but the last. `at` is the first count byte.
StreamCommand readLongWait(const uint8_t* image, uint32_t length, uint32_t commandOffset,
                           uint32_t at, int32_t maxWaitTicks) {
  uint64_t count = 0;
  bool saturated = false;
  uint32_t shift = 0;
  while (at < length) {
    const uint8_t byte = image[at++];
    const uint64_t group = byte & 0x7F;
    // Groups land at shifts 0, 7, 14, 21 and 28, the last reaching bit 34, hence the 64-bit count.
    // The shift then stays at 35, so a long run of padding bytes cannot overflow it.
    if (shift < 32) {
      count |= group << shift;
      if (count > UINT32_MAX) saturated = true;
      shift += 7;
    } else if (group != 0) {
      saturated = true;
    }
    // The stored count is two less than the wait: bytes 0x85 0x01 give 5 + 128 = 133, a wait of
    // 135 ticks.
    if ((byte & 0x80) == 0) return waitOf(saturated ? UINT64_MAX : count + 2, at, maxWaitTicks);
  }
  // The end sits at the command byte, not where the count bytes ran out.
  return endAt(commandOffset);
}
}  // namespace

StreamCommand readStreamCommand(const uint8_t* image, uint32_t length, uint32_t offset,
                                uint32_t deviceCount, int32_t maxWaitTicks) {
  if (offset >= length) return endAt(offset);
  const uint8_t command = image[offset];
  if (command == kS98WaitOneTick) return waitOf(1, offset + 1, maxWaitTicks);
  if (command == kS98WaitTicks) return readLongWait(image, length, offset, offset + 1, maxWaitTicks);
  // Command 0x05 is device 2, second bank.
  const uint32_t device = command >> 1;
  if (command >= kFirstNonWrite || device >= deviceCount) return endAt(offset);
  // Subtracting cannot wrap, as offset is below length here; offset + kWriteLength could.
  if (length - offset < kWriteLength) return endAt(offset);
  return {StreamCommandKind::write, ((command & kS98WriteBank1) != 0 ? 0x100u : 0u) + image[offset + 1],
          image[offset + 2], 0, offset + kWriteLength, device};
}

StreamCommand boundSecond(const StreamCommand& command, uint32_t offset, bool endsSecond,
                          uint32_t& commandsInSecond) {
  if (command.kind == StreamCommandKind::end) return command;
  // Such a wait is not counted itself and passes even when the second is full.
  if (command.kind == StreamCommandKind::wait && endsSecond) {
    commandsInSecond = 0;
    return command;
  }
  // The count stays at the limit, so reading here again gives the same end.
  if (commandsInSecond == kMostCommandsPerSecond) return endAt(offset);
  ++commandsInSecond;
  return command;
}

StreamCommand readSongCommand(const uint8_t* image, uint32_t length, uint32_t offset,
                              const S98Layout& layout, const TickClock& clock, uint64_t ticks,
                              uint32_t& commandsInSecond) {
  const StreamCommand command = readStreamCommand(image, length, offset, s98CommandDevices(layout),
                                                  int32_t(clock.maxWaitTicks));
  const bool endsSecond = command.kind == StreamCommandKind::wait &&
                          waitEndsSecond(clock, ticks, uint64_t(command.ticks));
  return boundSecond(command, offset, endsSecond, commandsInSecond);
}

}  // namespace song
