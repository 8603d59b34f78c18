// Inspection of an S98 file's outer form and header, independent of the module.
#include "player/song_file.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "player/system.h"
#include "player/text.h"
#include "song/command_stream.h"
#include "song/file_content.h"
#include "song/later_versions.h"
#include "song/s98_devices.h"
#include "song/s98_header.h"
#include "song/s98_layout.h"
#include "song/song_tags.h"
#include "song/tick_clock.h"

namespace {

SongFileFacts fault(FileProblem problem, const std::string& detail) {
  SongFileFacts facts;
  facts.problem = problem;
  facts.detail = detail;
  return facts;
}

// Inflates the zlib stream in source into out; false unless it inflates whole to at most limit
// bytes.
bool inflateWithin(const unsigned char* source, size_t length, unsigned long limit,
                   std::vector<uint8_t>& out) {
  z_stream stream;
  std::memset(&stream, 0, sizeof stream);
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(source);
  stream.avail_in = static_cast<uInt>(length);
  unsigned char piece[65536];
  int result;
  do {
    stream.next_out = piece;
    stream.avail_out = sizeof piece;
    result = inflate(&stream, Z_NO_FLUSH);
    out.insert(out.end(), piece, piece + (sizeof piece - stream.avail_out));
  } while (result == Z_OK && out.size() <= limit);
  inflateEnd(&stream);
  return result == Z_STREAM_END && out.size() <= limit;
}

// Walks the stream from dataOffset to its end: where the loop offset falls in it, and whether
// the end is an end command or the end of the image.
void walkStream(const uint8_t* image, uint32_t length, const S98Header& header,
                const S98Layout& layout, SongFileFacts& facts) {
  const TickClock clock = makeTickClock(layout.tickNumerator, layout.tickDenominator);
  uint64_t ticks = 0;
  uint32_t offset = header.dataOffset;
  bool loopReached = false;
  for (;;) {
    if (header.loopOffset != 0 && offset == header.loopOffset && !loopReached) {
      loopReached = true;
      facts.loopMs = msAtTick(clock, ticks);
    }
    const StreamCommand command = readStreamCommand(image, length, offset, layout.deviceCount,
                                                    int32_t(clock.maxWaitTicks));
    if (command.kind == StreamCommandKind::end) break;
    if (command.kind == StreamCommandKind::wait) ticks += uint64_t(command.ticks);
    offset = command.next;
  }
  // Every byte that is no command of the stream ends it; a write or a wait that the image cuts
  // off reads as an end too, and so does running out of image.
  facts.cutOff = offset >= length || image[offset] < 2 * layout.deviceCount ||
                 image[offset] == kS98WaitTicks;
  facts.loopOffset = header.loopOffset;
  facts.loopOutsideStream = header.loopOffset != 0 && !loopReached;
}

// Tag names are compared without regard to ASCII case, as the module compares them.
bool sameAsciiName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
    const char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] - 'A' + 'a') : b[i];
    if (x != y) return false;
  }
  return true;
}

// The tag text of a block as UTF-8: as it stands in a UTF-8 block, converted from the system's
// multibyte code page otherwise.
std::string tagText(const S98TagBlock& block, const char* text, uint32_t length) {
  const std::string bytes(text, length);
  return block.utf8 ? utf8WithReplacements(bytes) : ansiToUtf8(bytes);
}

// Version, tick, devices and tags.
void describeLayout(const uint8_t* image, uint32_t length, const S98Header& header,
                    const S98Layout& layout, SongFileFacts& facts) {
  facts.version = layout.version;
  facts.tickNumerator = layout.tickNumerator;
  facts.tickDenominator = layout.tickDenominator;
  for (uint32_t i = 0; i < layout.deviceCount; ++i) {
    const S98Device& device = layout.devices[i];
    facts.devices.push_back({device.type, s98DeviceName(device.type), device.clock, device.panning,
                             planDevice(device).role == DeviceRole::skipped});
  }
  S98TagBlock block;
  if (!findS98TagsInImage(image, length, layout.version, header.titleOffset, block)) return;
  uint32_t at = 0;
  S98Tag tag;
  while (nextS98Tag(block, at, tag)) {
    const std::string name = tagText(block, tag.name, tag.nameLength);
    bool repeated = false;
    for (const auto& earlier : facts.tags) repeated = repeated || sameAsciiName(earlier.first, name);
    if (!repeated) facts.tags.emplace_back(name, tagText(block, tag.value, tag.valueLength));
  }
}

// The file's content as the module's loader reads it, or what kept it from being read.
SongFileFacts readContent(const std::string& path, SongFileContent& content) {
  switch (readSongFile(path.c_str(), &content)) {
    case SongFileFault::none:
      return SongFileFacts();
    case SongFileFault::cannotOpen:
      return fault(FileProblem::cannotOpen, errno != 0 ? std::strerror(errno) : "cannot open");
    case SongFileFault::cannotRead:
      return fault(FileProblem::cannotOpen, "read error");
    case SongFileFault::tooLarge:
      return fault(FileProblem::tooLarge, "its content is larger than " +
                                              std::to_string(kMaxSongContentBytes >> 20) + " MiB");
    case SongFileFault::damagedGzip:
      return fault(FileProblem::damagedCompressedData, "the gzip data is damaged or cut off");
    case SongFileFault::shortGzip:
      return fault(FileProblem::notS98, "the gzip content is too short");
    case SongFileFault::noS98InGzip:
      return fault(FileProblem::notS98, "the gzip content holds no S98 file");
  }
  return fault(FileProblem::cannotOpen, "read error");
}

const char* formName(SongFileForm form) {
  switch (form) {
    case SongFileForm::plain:
      return "plain";
    case SongFileForm::gzip:
      return "gzip";
    case SongFileForm::tarGzip:
      return "tar.gz";
  }
  return "";
}

// The header checks of a content that was read; the facts of the file, or its problem.
SongFileFacts inspectImage(const uint8_t* image, uint32_t length, SongFileForm form) {
  if (length == 0) return fault(FileProblem::notS98, "the file is empty");
  if (length < 3 || std::memcmp(image, "S98", 3) != 0) {
    return fault(FileProblem::notS98, "no S98 header");
  }
  if (length < kS98HeaderSize) return fault(FileProblem::notS98, "shorter than an S98 header");
  S98Header header = decodeS98Header(image);
  const int32_t version = s98Version(header);
  if (version != 0 && (!laterVersionsRead() || version < 1 || version > 3)) {
    char version[48];
    unsigned char mark = header.magic[3];
    if (mark > 0x20 && mark < 0x7F)
      std::snprintf(version, sizeof version, "S98 format version '%c' is not supported", mark);
    else
      std::snprintf(version, sizeof version, "S98 format version 0x%02X is not supported", mark);
    return fault(FileProblem::notS98, version);
  }
  SongFileFacts facts;
  facts.form = formName(form);
  if (version != 0) {
    S98Layout layout;
    if (!readLaterS98Layout(image, length, header, layout)) {
      return fault(FileProblem::notS98, "its S98 version " + std::to_string(version) +
                                            " header points outside the file");
    }
    describeLayout(image, length, header, layout, facts);
    walkStream(image, length, header, layout, facts);
    facts.loops = header.loopOffset != 0;
    return facts;
  }
  const S98Layout layout = version0S98Layout();
  describeLayout(image, length, header, layout, facts);
  if (header.inflatedSize != 0) {
    if (header.inflatedSize > kMaxSongContentBytes) {
      return fault(FileProblem::tooLarge, "its zlib image is larger than " +
                                              std::to_string(kMaxSongContentBytes >> 20) + " MiB");
    }
    uint32_t start = header.dataOffset < length ? header.dataOffset : length;
    std::vector<uint8_t> inflated;
    if (!inflateWithin(image + start, length - start, header.inflatedSize, inflated)) {
      return fault(FileProblem::damagedCompressedData,
                   "the zlib image is damaged or larger than its header says");
    }
    facts.form = form == SongFileForm::plain ? "zlib image" : facts.form + ", zlib image";
    walkStream(inflated.data(), uint32_t(inflated.size()), header, layout, facts);
  } else {
    walkStream(image, length, header, layout, facts);
  }
  facts.loops = header.loopOffset != 0;
  return facts;
}

}  // namespace

SongFileFacts inspectSongFile(const std::string& path) {
  switch (pathKind(path)) {
    case PathKind::missing:
      return fault(FileProblem::cannotOpen, "no such file");
    case PathKind::directory:
      return fault(FileProblem::cannotOpen, "it is a directory");
    case PathKind::other:
      return fault(FileProblem::cannotOpen, "not a regular file");
    case PathKind::file:
      break;
  }
  errno = 0;
  SongFileContent content;
  SongFileFacts facts = readContent(path, content);
  if (facts.problem != FileProblem::none) return facts;
  facts = inspectImage(content.bytes, content.length, content.form);
  std::free(content.bytes);
  return facts;
}

const char* problemText(FileProblem problem) {
  switch (problem) {
    case FileProblem::none:
      return "ok";
    case FileProblem::cannotOpen:
      return "cannot open";
    case FileProblem::notS98:
      return "not an S98 file";
    case FileProblem::damagedCompressedData:
      return "damaged compressed data";
    case FileProblem::tooLarge:
      return "too large";
  }
  return "";
}
