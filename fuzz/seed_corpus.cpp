// fuzz_seeds OUTPUT_FOLDER [S98 FILE...]: writes the starting corpus of every fuzz target, one
// folder per target, from the stress and leak tests' files (every accepted, rejected and damaged
// form), from the S98 files named (the demo, reference cases) and from hand-made rhythm samples
// and chip streams. Seeds are made at run time, so none is kept in the source tree.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "chip_ops.h"
#include "fuzz_forms.h"
#include "replay_ops.h"
#include "song_info_ops.h"
#include "stress/stress_files.h"
#include "support/s98_later.h"
#include "support/s98_writer.h"
#include "wav_bytes.h"

namespace {
std::string outputFolder;
int seedsWritten = 0;

// The only way a seed reaches the disk. The result of mkdir is ignored because the target's folder
// usually exists from an earlier seed; a folder that really is missing shows up as a failed fopen.
// Any failure ends the process, so callers check nothing.
void writeSeed(const std::string& target, const std::string& name, const Bytes& bytes) {
  const std::string folder = outputFolder + "/" + target;
  mkdir(folder.c_str(), 0755);
  const std::string path = folder + "/" + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  const bool complete = file && (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
  if (!file || std::fclose(file) != 0 || !complete) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
  ++seedsWritten;
}

Bytes joined(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The operation count fills the whole first byte, and the replay target takes the song's ending
// from the same byte. Below 32 operations that ending is loop count 0 and fade 0; from 32 on, the
// count would spill into it. Six operations give 1 + 6 * 5 = 31 bytes before the file.
Bytes replayScript(std::initializer_list<std::pair<ReplayOp, uint32_t>> operations) {
  Bytes script{uint8_t(operations.size())};
  for (const auto& [op, argument] : operations) {
    script.push_back(op);
    for (int i = 0; i < 4; ++i) script.push_back(uint8_t(argument >> (8 * i)));
  }
  return script;
}

// Does no bounds check: the caller must know that four bytes exist at this offset.
uint32_t le32(const Bytes& bytes, size_t at) {
  return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
         uint32_t(bytes[at + 3]) << 24;
}

// The size test comes first because it covers the word at 12 read here and the word at 20 that
// chipStream reads without a check of its own.
bool isPlainImage(const Bytes& file) {
  return file.size() >= 28 && std::memcmp(file.data(), "S980", 4) == 0 && le32(file, 12) == 0;
}

// The register writes and waits of a plain image as chip records, up to a second of audio.
Bytes chipStream(const Bytes& image) {
  Bytes records;
  int32_t framesLeft = 44100;
  // The word at 20 is where the commands start; an offset at or past the end gives an empty
  // stream.
  for (size_t at = le32(image, 20); at < image.size();) {
    const uint8_t command = image[at];
    uint32_t ticks = 0;
    // Commands 0x00 and 0x01 already have the shape of a chip record, so their three bytes are
    // copied unchanged. One cut off by the end of the image closes the stream.
    if (command <= 0x01) {
      if (at + 3 > image.size()) break;
      records.insert(records.end(), {command, image[at + 1], image[at + 2]});
      at += 3;
      continue;
    }
    if (command == 0xFF) {
      ticks = 1;
      ++at;
    } else if (command == 0xFE) {
      // The count comes in groups of seven bits, lowest first, with the top bit set while more
      // follow. Bytes 0x85 0x01 give 5 + (1 << 7) = 133, so 135 ticks. The shift limit stops after
      // five groups (shifts 0 to 28), keeping the shift below the width of the type.
      uint32_t count = 0;
      int shift = 0;
      for (++at; at < image.size() && shift < 32; shift += 7) {
        const uint8_t group = image[at++];
        count |= uint32_t(group & 0x7F) << shift;
        if (!(group & 0x80)) break;
      }
      ticks = count + 2;
    } else {
      // Any other byte ends the stream, the records so far being kept.
      break;
    }
    // A tick counts as 441 frames, 10 ms at 44100 Hz. The product is taken in 64 bits since a long
    // wait would overflow 32. Waits are split into pieces of at most 4096 frames: 10 ticks, 4410
    // frames, become 4096 and 314.
    for (uint64_t frames = uint64_t(ticks) * 441; frames > 0 && framesLeft > 0;) {
      const uint32_t piece = uint32_t(std::min<uint64_t>({frames, 4096, uint64_t(framesLeft)}));
      // The record holds the frame count less one, low byte first: 4096 is stored as 0xFF 0x0F and
      // 314 as 0x39 0x01.
      records.insert(records.end(), {kChipOpMix, uint8_t(piece - 1), uint8_t((piece - 1) >> 8)});
      frames -= piece;
      framesLeft -= int32_t(piece);
    }
    // Register writes after the last audible frame would change nothing heard, so they are dropped
    // too.
    if (framesLeft <= 0) break;
  }
  return records;
}

// Every file goes to the loader, rejected ones included, since refusing them is worth exercising.
// Replay seeds need a file that loads, because that target returns before running its script when
// loadSong gives null.
void songSeeds(const std::string& name, const Bytes& file, bool loadable) {
  writeSeed("loader", name, joined({{uint8_t(FuzzForm::asIs)}, file}));
  if (loadable) {
    writeSeed("replay", name, joined({replayScript({{kRenderAny, 1323}, {kRenderShort, 1000},
                                                    {kSeekNear, 500}, {kRenderAny, 4000},
                                                    {kSeekAny, 0}, {kRenderAny, 1323}}),
                                      file}));
    // 176400 is the largest count that the target's % 176401 leaves unchanged, and 0x7FFFFFFF is
    // the latest time a signed seek can name. Stop and start ignore their argument but still need
    // its four bytes.
    writeSeed("replay", name + ".long", joined({replayScript({{kRenderAny, 176400}, {kStop, 0},
                                                              {kStart, 0}, {kSeekAny, 0x7FFFFFFF},
                                                              {kRenderShort, 100}}),
                                                file}));
  }
  if (isPlainImage(file)) {
    for (uint8_t form = 1; form < 4; ++form) {
      writeSeed("loader", name + ".form" + std::to_string(form), joined({{form}, file}));
    }
    writeSeed("chip", name, chipStream(file));
  }
}

void songInfoSeeds(const Bytes& titled, const Bytes& untitled) {
  struct Named {
    const char* seed;
    std::string name;
    uint8_t flags;
    std::string text;
  };
  // The low two flag bits pick the title capacity: 3 is 256 bytes, 2 is 64 and 1 is 7. In sjis-5c
  // the second byte of the first character equals a backslash. In sjis-cut, capacity 7 leaves six
  // bytes before the terminator, while the two bytes of text and three double-byte characters need
  // eight.
  const std::vector<Named> names = {
      {"plain", "song.s98", 3, ""},
      {"kept-text", "song.s98", 2, "kept "},
      {"sjis-5c", "\x83\x5C\x83\x93\x83\x4F.s98", 3, ""},
      {"sjis-cut", "\x95\x5C\x8E\xA6\x95\x5C.s98", 1, "\x82\xA0"},
      {"separators", "a:b\\c.s98", 3, ""},
      {"host-entry", "song.s98", kInfoThroughHostEntry, ""},
      {"host-entry-long", std::string(240, 'n') + ".s98", kInfoThroughHostEntry, "x"},
      {"missing", "none.s98", kInfoNoFile | 3, "left alone"},
      {"no-buffers", "song.s98", kInfoNoTitle | kInfoNoLength, ""},
  };
  for (const Named& named : names) {
    for (const Bytes* file : {&titled, &untitled}) {
      // Each length has a single byte, so names and texts must stay within 255 bytes; the longest
      // name here has 244.
      const Bytes header{named.flags, uint8_t(named.name.size()), uint8_t(named.text.size())};
      const Bytes name(named.name.begin(), named.name.end());
      const Bytes text(named.text.begin(), named.text.end());
      writeSeed("song_info", std::string(named.seed) + (file == &titled ? ".titled" : ".untitled"),
                joined({header, name, text, *file}));
    }
  }
}

// Later-version files made from a plain image: each version, tags in both encodings, an odd
// tick, and device lists of several types; for the loader, replay and song information, with
// the setting on.
void laterVersionSeeds(const Bytes& image) {
  LaterLayout v1, v2, tagged, sjisTagged, oddTick, devices;
  v1.version = 1;
  v2.version = 2;
  // The two tagged layouts hold the same title character, once in UTF-8 and once in Shift-JIS.
  // They also differ in the case of the keys and in using CR LF after the title.
  tagged.hasTags = true;
  tagged.utf8Tags = true;
  tagged.tags = "title=\xE6\x9B\xB2\nartist=A\ngame=G\n";
  sjisTagged.hasTags = true;
  sjisTagged.tags = "TITLE=\x8B\xC8\r\ncomment=x\n";
  // At 44100 Hz such a tick is 44100 / 48000 = 0.91875 frames, so ticks do not fall on whole
  // frames.
  oddTick.tickNumerator = 1;
  oddTick.tickDenominator = 48000;
  devices.devices = {{4, 7987200, 0}, {2, 3993600, 0x40}, {15, 1996800, 0x03}, {5, 4000000, 0}};
  const struct {
    const char* name;
    const LaterLayout& layout;
  } layouts[] = {{"v1", v1},           {"v2", v2},           {"v3-utf8-tags", tagged},
                 {"v3-sjis-tags", sjisTagged}, {"v3-odd-tick", oddTick}, {"v3-devices", devices}};
  // Writes to every listed device: FM and SSG to each, the second bank to the OPN and PSG.
  S98Writer spread;
  // The bound must match the number of entries in devices.devices, as each index addresses one of
  // them.
  for (uint32_t device = 0; device < 4; ++device) {
    spread.writeTo(device, 0x28, 0xF0).writeTo(device, 0x08, 0x0F).writeTo(device, 0x110, 0x1B);
    spread.writeTo(device, 0x10, 0x01).wait(2);
  }
  const Bytes spreadFile = rewriteAsLater(spread.wait(5).end().image(), devices);
  writeSeed("replay", "later-v3-device-writes",
            joined({replayScript({{kRenderAny, 4000}, {kSeekNear, 10}, {kRenderAny, 4000}}), spreadFile}));
  for (const auto& entry : layouts) {
    const Bytes file = rewriteAsLater(image, entry.layout);
    const std::string name = std::string("later-") + entry.name;
    // The loader and song_info inputs carry the later-versions setting in their first byte. The
    // replay seeds below need no such flag, because that target turns the setting on once at
    // start.
    writeSeed("loader", name, joined({{uint8_t(0x80 | uint8_t(FuzzForm::asIs))}, file}));
    writeSeed("replay", name,
              joined({replayScript({{kRenderAny, 1323}, {kSeekNear, 500}, {kRenderAny, 4000}}),
                      file}));
    const std::string songName = "song.s98";
    writeSeed("song_info", name,
              joined({{uint8_t(kInfoLaterVersions | 3), uint8_t(songName.size()), 0},
                      Bytes(songName.begin(), songName.end()), file}));
  }
}

void rhythmSeeds() {
  struct Shaped {
    const char* name;
    WavShape shape;
  };
  // Each shape departs from the default mono 16-bit one in a single respect, except slow, which is
  // also shorter. The floating shape changes only the format tag: wavBytes still writes 16-bit
  // integers.
  WavShape plain, listChunk, odd, stereo, floating, empty, slow;
  listChunk.chunkBeforeData = true;
  odd.oddDataByte = true;
  stereo.channels = 2;
  floating.formatTag = 3;
  empty.samples = 0;
  slow.rate = 8000;
  slow.samples = 64;
  for (const Shaped& shaped : {Shaped{"plain", plain}, Shaped{"list-chunk", listChunk},
                               Shaped{"odd-byte", odd}, Shaped{"stereo", stereo},
                               Shaped{"float", floating}, Shaped{"empty", empty},
                               Shaped{"slow", slow}}) {
    writeSeed("rhythm_wav", shaped.name, wavBytes(shaped.shape));
  }
}

// One two-operator voice on channel 0 of an OPL-family chip's `bank` (operators 0 and 3), a
// waveform on each, feedback and both OPL3 outputs, keyed on.
Bytes oplVoice(uint8_t bank) {
  static const uint8_t kWrites[][2] = {{0x20, 0x21}, {0x23, 0x01}, {0x40, 0x10}, {0x43, 0x00}, {0x60, 0xF4},
                                       {0x63, 0xF2}, {0x80, 0x45}, {0x83, 0x46}, {0xE0, 0x01}, {0xE3, 0x02},
                                       {0xC0, 0x3E}, {0xA0, 0x41}, {0xB0, 0x32}};
  Bytes voice;
  for (const auto& write : kWrites) voice.insert(voice.end(), {bank, write[0], write[1]});
  return voice;
}

// Seeds for the kinds after the OPN family's, each a tone the chip plays, then a mix: the DCSG
// (kind 3) with its noise; the OPLL (7) with a ROM instrument and the rhythm; the OPL (8) and
// OPL2 (9) with the rhythm switched on after the voice (the OPL2 with the waveform-select enable
// set); the OPL3 (10) in its new mode with every four-operator connection on and the voice on
// both banks; the AY-3-8910 (11) with its envelope.
void chipSeedsOfFurtherKinds() {
  Bytes dcsg{kChipOpDevice, 3, 0};
  for (uint8_t byte : {0x8E, 0x0F, 0x90, 0xE4, 0xF2}) dcsg.insert(dcsg.end(), {0x00, 0x00, byte});
  dcsg.insert(dcsg.end(), {kChipOpMix, 0x00, 0x08});
  writeSeed("chip", "dcsg-tone-noise", dcsg);
  const Bytes opll{kChipOpDevice, 7, 0, 0x00, 0x10, 0xAC, 0x00, 0x30, 0x30, 0x00, 0x20, 0x18,
                   0x00, 0x16, 0x20, 0x00, 0x26, 0x05, 0x00, 0x0E, 0x3F, kChipOpMix, 0x00, 0x08,
                   0x00, 0x20, 0x08, kChipOpMix, 0x00, 0x08};
  writeSeed("chip", "opll-melody-rhythm", opll);
  const Bytes rhythmThenMix{0x00, 0xBD, 0xFF, kChipOpMix, 0x00, 0x08};
  writeSeed("chip", "opl-voice-rhythm", joined({{kChipOpDevice, 8, 0}, oplVoice(0), rhythmThenMix}));
  writeSeed("chip", "opl2-waveforms-rhythm",
            joined({{kChipOpDevice, 9, 0, 0x00, 0x01, 0x20}, oplVoice(0), rhythmThenMix}));
  writeSeed("chip", "opl3-four-operator",
            joined({{kChipOpDevice, 10, 0, 0x01, 0x05, 0x01, 0x01, 0x04, 0x3F}, oplVoice(0), oplVoice(1),
                    {kChipOpMix, 0x00, 0x08}}));
  const Bytes ay{kChipOpDevice, 11, 0, 0x00, 0x00, 0x40, 0x00, 0x06, 0x05, 0x00, 0x07, 0x36,
                 0x00, 0x08, 0x10, 0x00, 0x09, 0x0F, 0x00, 0x0B, 0x20, 0x00, 0x0D, 0x0E,
                 kChipOpMix, 0x00, 0x08};
  writeSeed("chip", "ay8910-envelope", ay);
}

void chipSeeds() {
  Bytes memory{kChipOpMemoryWrite, 0x00, 0x02};
  for (int i = 0; i < 96; ++i) memory.insert(memory.end(), {0x01, 0x08, uint8_t(i * 37)});
  memory.insert(memory.end(), {kChipOpAdpcmPlay, 0x00, 0x40, kChipOpMix, 0xFF, 0x0F});
  writeSeed("chip", "adpcm-memory", memory);
  const Bytes rhythm{0x00, 0x11, 0x3F, 0x00, 0x18, 0xDF, 0x00, 0x10, 0x3F, kChipOpMix, 0xFF,
                     0x0F, kChipOpVolume, 0x02, 0xF0, 0x00, 0x10, 0xBF, kChipOpMix, 0xFF, 0x0F};
  writeSeed("chip", "rhythm", rhythm);
  // The OPN2 (device kind 1): a voice on channel 6 with the DAC switched in; the OPM (kind 2): a
  // voice on channel 8 with the noise, the LFO and CSM from timer A.
  Bytes opn2{kChipOpDevice, 1, 0};
  for (uint8_t slot = 0; slot < 16; slot += 4) {
    opn2.insert(opn2.end(), {0x01, uint8_t(0x32 + slot), 0x01, 0x01, uint8_t(0x42 + slot), 0x00, 0x01,
                             uint8_t(0x52 + slot), 0x1F, 0x01, uint8_t(0x82 + slot), 0x0F});
  }
  opn2.insert(opn2.end(), {0x01, 0xB2, 0x07, 0x01, 0xB6, 0xC0, 0x01, 0xA6, 0x22, 0x01, 0xA2, 0x69, 0x00, 0x28, 0xF6,
                           kChipOpMix, 0x00, 0x08, 0x00, 0x2A, 0xC0, 0x00, 0x2B, 0x80, kChipOpMix, 0x00, 0x08});
  writeSeed("chip", "opn2-dac", opn2);
  Bytes opm{kChipOpDevice, 2, 0};
  for (uint8_t group = 0; group < 32; group += 8) {
    opm.insert(opm.end(), {0x00, uint8_t(0x47 + group), 0x01, 0x00, uint8_t(0x67 + group), 0x00, 0x00,
                           uint8_t(0x87 + group), 0x1F, 0x00, uint8_t(0xE7 + group), 0x0F});
  }
  opm.insert(opm.end(), {0x00, 0x27, 0xC7, 0x00, 0x2F, 0x4A, 0x00, 0x3F, 0x71, 0x00, 0x0F, 0x90, 0x00, 0x18, 0xE0,
                         0x00, 0x19, 0xFF, 0x00, 0x19, 0x7F, 0x00, 0x1B, 0x03, 0x00, 0x08, 0x7F, kChipOpMix, 0x00,
                         0x08, 0x00, 0x10, 0xF0, 0x00, 0x14, 0x81, kChipOpMix, 0x00, 0x08});
  writeSeed("chip", "opm-noise-csm", opm);
  chipSeedsOfFurtherKinds();
}

// Register programs for the FM model target: any bytes are one, so random ones of a few sizes
// for each chip (the first byte names it).
void fmModelSeeds() {
  std::mt19937 random(2608);
  static const char* const kChipNames[3] = {"opna", "opn2", "opm"};
  for (uint8_t chip = 0; chip < 3; ++chip) {
    for (size_t size : {64, 512, 2048, 4096}) {
      Bytes program(size);
      for (uint8_t& byte : program) byte = uint8_t(random());
      program[0] = chip;
      writeSeed("fm_model", std::string(kChipNames[chip]) + "-random-" + std::to_string(size), program);
    }
  }
}

// Returns no bytes both for a file that cannot be opened and for an empty one; main reports either
// as unreadable.
Bytes readFile(const char* path) {
  Bytes bytes;
  if (FILE* file = std::fopen(path, "rb")) {
    uint8_t buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
    std::fclose(file);
  }
  return bytes;
}

// Seed names must not contain a slash, since writeSeed creates no folders below the target's own.
std::string baseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [S98 FILE...]\n", argv[0]);
    return 2;
  }
  outputFolder = argv[1];
  mkdir(outputFolder.c_str(), 0755);
  const std::vector<FixtureFile> fixtures = fixtureFiles();
  for (const FixtureFile& fixture : fixtures) {
    songSeeds(fixture.name, fixture.contents, fixture.kind != FixtureKind::rejected);
  }
  for (int i = 2; i < argc; ++i) {
    const Bytes file = readFile(argv[i]);
    if (file.empty()) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 1;
    }
    songSeeds(baseName(argv[i]), file, true);
  }
  Bytes titled, untitled;
  for (const FixtureFile& fixture : fixtures) {
    if (std::strcmp(fixture.name, "plain.s98") == 0) titled = fixture.contents;
    if (std::strcmp(fixture.name, "untitled.s98") == 0) untitled = fixture.contents;
  }
  songInfoSeeds(titled, untitled);
  laterVersionSeeds(titled);
  rhythmSeeds();
  chipSeeds();
  fmModelSeeds();
  std::printf("%d seeds written to %s\n", seedsWritten, outputFolder.c_str());
  return 0;
}
