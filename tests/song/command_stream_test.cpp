// The command decoder: the commands of the stream, wait counts, and the points where a stream
// would leave the image, which read as an end byte.
#include "song/command_stream.h"

#include <gtest/gtest.h>

#include <vector>

using namespace song;

namespace {
// Checks readStreamCommand against a table of byte sequences, each paired with the command it
// should decode to. The helpers write, wait and end build the expected values, and Decodes reads
// each sequence from offset 0 and compares kind, address, data, ticks and next. A separate test
// starts beyond the image.
struct StreamCase {
  const char* name;
  std::vector<uint8_t> bytes;
  StreamCommand expected;
  // googletest finds this by argument-dependent lookup and prints the case's name instead of its
  // raw bytes.
  friend void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }
};

// Both bank writes take three bytes, so next is 3 from offset 0.
StreamCommand write(uint32_t address, uint32_t data) {
  return {StreamCommandKind::write, address, data, 0, 3, 0};
}
StreamCommand wait(int32_t ticks, uint32_t next) {
  return {StreamCommandKind::wait, 0, 0, ticks, next, 0};
}
// An end does not advance: next stays at the offset read from, here 0, even when a command is cut
// off halfway.
StreamCommand end() { return {StreamCommandKind::end, 0, 0, 0, 0, 0}; }

class CommandStream : public testing::TestWithParam<StreamCase> {};

TEST_P(CommandStream, Decodes) {
  const StreamCase& c = GetParam();
  const StreamCommand command = readStreamCommand(c.bytes.data(), uint32_t(c.bytes.size()), 0);
  EXPECT_EQ(command.kind, c.expected.kind);
  EXPECT_EQ(command.address, c.expected.address);
  EXPECT_EQ(command.data, c.expected.data);
  EXPECT_EQ(command.ticks, c.expected.ticks);
  EXPECT_EQ(command.next, c.expected.next);
}

// After 0xFE the count comes in groups of 7 bits, lowest first, with the top bit set while more
// follow, and the wait is the count plus 2. So 0x80 0x01 is 0 + 1 * 128 = 128, a wait of 130.
// Counts too large, including bits beyond bit 31, give kMaxWaitTicks instead of wrapping, while
// next still passes every group. Empty groups past the fifth change nothing but are consumed.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandStream,
    testing::Values(
        StreamCase{"firstBankWrite", {0x00, 0x10, 0x80}, write(0x010, 0x80)},
        StreamCase{"secondBankWrite", {0x01, 0x10, 0x80}, write(0x110, 0x80)},
        StreamCase{"oneTick", {0xFF}, wait(1, 1)},
        StreamCase{"countZero", {0xFE, 0x00}, wait(2, 2)},
        StreamCase{"count127", {0xFE, 0x7F}, wait(129, 2)},
        StreamCase{"count128", {0xFE, 0x80, 0x01}, wait(130, 3)},
        StreamCase{"count16383", {0xFE, 0xFF, 0x7F}, wait(16385, 3)},
        StreamCase{"belowLargest", {0xFE, 0xC6, 0x9B, 0xA9, 0x02}, wait(kMaxWaitTicks - 1, 5)},
        StreamCase{"largest", {0xFE, 0xC7, 0x9B, 0xA9, 0x02}, wait(kMaxWaitTicks, 5)},
        StreamCase{"clampedToLargest", {0xFE, 0xC8, 0x9B, 0xA9, 0x02}, wait(kMaxWaitTicks, 5)},
        StreamCase{"fullCount", {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, wait(kMaxWaitTicks, 6)},
        StreamCase{"bitsPastBit31", {0xFE, 0x80, 0x80, 0x80, 0x80, 0x10}, wait(kMaxWaitTicks, 6)},
        StreamCase{"emptyGroupsPastFifth",
                   {0xFE, 0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00},
                   wait(3, 9)},
        StreamCase{"setGroupPastFifth",
                   {0xFE, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01},
                   wait(kMaxWaitTicks, 7)},
        StreamCase{"end0x02", {0x02, 0xFF}, end()}, StreamCase{"end0x53", {0x53, 0xFF}, end()},
        StreamCase{"end0xFD", {0xFD, 0xFF}, end()}, StreamCase{"imageEnd", {}, end()},
        StreamCase{"writeCutAfterAddress", {0x00, 0x10}, end()},
        StreamCase{"writeCutAfterCommand", {0x01}, end()},
        StreamCase{"waitWithoutCount", {0xFE}, end()},
        StreamCase{"countCutOff", {0xFE, 0x80, 0x80}, end()}),
    [](const testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

// The byte 0xFF would decode as a wait if it were read, so an end here shows that the offset is
// checked against the length first.
TEST(CommandStream, OffsetPastTheImageIsAnEndThatStaysPut) {
  const uint8_t bytes[] = {0xFF};
  const StreamCommand command = readStreamCommand(bytes, 1, 7);
  EXPECT_EQ(command.kind, StreamCommandKind::end);
  EXPECT_EQ(command.next, 7u);
}
}  // namespace
