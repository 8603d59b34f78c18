// The replay fuzz target's input, shared with the seed generator:
//
//   n                    operations to run after start: n % 32; the song's ending from the
//                        rest: loop count (n / 32) % 4 (0: endless), fade (n / 128) s
//   n records of 5 bytes op, then a 32-bit little-endian argument a:
//     op % 6 == 0          render a % 176401 frames (the largest block the sequencer takes)
//     op % 6 == 1          render a % 2000 frames
//     op % 6 == 2          seek to a, read as signed
//     op % 6 == 3          seek to a % 70000 ms
//     op % 6 == 4          start
//     op % 6 == 5          stop
//   the rest              the file handed to loadSong
#pragma once
#include <cstdint>

constexpr int kReplayMaxOperations = 32;
constexpr int kReplayRecordBytes = 5;
enum ReplayOp : uint8_t { kRenderAny, kRenderShort, kSeekAny, kSeekNear, kStart, kStop };
constexpr int kReplayOps = 6;
