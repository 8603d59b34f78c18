// Inspection of an S98 file's outer form and header, independent of the module.
#include "player/song_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "player/system.h"
#include "player/text.h"
#include "song/command_stream.h"
#include "song/dcsg_variant.h"
#include "song/s98_devices.h"
#include "song/s98_image.h"
#include "song/song_tags.h"
#include "song/tick_clock.h"

namespace player {

namespace {

bool inspectLaterVersions = false;

SongFileFacts fault(FileProblem problem, const std::string& detail) {
  SongFileFacts facts;
  facts.problem = problem;
  facts.detail = detail;
  return facts;
}

// Walks the stream from dataOffset to its end: where the loop offset falls in it, and whether
// the end is an end command or the end of the image.
void walkStream(const uint8_t* image, uint32_t length, const song::S98Header& header,
                const song::S98Layout& layout, SongFileFacts& facts) {
  const song::TickClock clock = song::makeTickClock(layout.tickNumerator, layout.tickDenominator);
  uint64_t ticks = 0;
  uint32_t offset = header.dataOffset;
  bool loopReached = false;
  for (;;) {
    if (header.loopOffset != 0 && offset == header.loopOffset && !loopReached) {
      loopReached = true;
      facts.loopMs = song::msAtTick(clock, ticks);
    }
    const song::StreamCommand command = song::readStreamCommand(
        image, length, offset, layout.deviceCount, int32_t(clock.maxWaitTicks));
    if (command.kind == song::StreamCommandKind::end) break;
    if (command.kind == song::StreamCommandKind::wait) ticks += uint64_t(command.ticks);
    offset = command.next;
  }
  // Every byte that is no command of the stream ends it; a write or a wait that the image cuts
  // off reads as an end too, and so does running out of image.
  facts.cutOff = offset >= length || image[offset] < 2 * layout.deviceCount ||
                 image[offset] == song::kS98WaitTicks;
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
std::string tagText(const song::S98TagBlock& block, const char* text, uint32_t length) {
  const std::string bytes(text, length);
  return block.utf8 ? utf8WithReplacements(bytes) : ansiToUtf8(bytes);
}

// The DCSG's version as info shows it, with what chose it.
std::string dcsgVariantText(const song::S98TagBlock* tags) {
  const sn76489::MachineVariant chosen = song::dcsgVariantOfTags(tags);
  const std::string version = chosen.variant == sn76489::Variant::kTiDiscrete ? "TI" : "Sega";
  return version + (chosen.machine ? std::string(" (system ") + chosen.machine + ")" : " (default)");
}

// Version, tick, devices and tags.
void describeLayout(const uint8_t* image, uint32_t length, const song::S98Header& header,
                    const song::S98Layout& layout, SongFileFacts& facts) {
  facts.version = layout.version;
  facts.tickNumerator = layout.tickNumerator;
  facts.tickDenominator = layout.tickDenominator;
  song::S98TagBlock block;
  const bool tagged = song::findS98TagsInImage(image, length, layout.version, header.titleOffset, block);
  for (uint32_t i = 0; i < layout.deviceCount; ++i) {
    const song::S98Device& device = layout.devices[i];
    const song::DevicePlan plan = song::planDevice(device);
    facts.devices.push_back({device.type, song::s98DeviceName(device.type), device.clock, device.panning,
                             plan.role == song::DeviceRole::skipped, ""});
    if (plan.role == song::DeviceRole::dcsg) facts.devices.back().variant = dcsgVariantText(tagged ? &block : nullptr);
  }
  if (!tagged) return;
  uint32_t at = 0;
  song::S98Tag tag;
  while (song::nextS98Tag(block, at, tag)) {
    const std::string name = tagText(block, tag.name, tag.nameLength);
    bool repeated = false;
    for (const auto& earlier : facts.tags) repeated = repeated || sameAsciiName(earlier.first, name);
    if (!repeated) facts.tags.emplace_back(name, tagText(block, tag.value, tag.valueLength));
  }
}

std::string megabytes(uint32_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// What kept the file from being read, in the player's words.
SongFileFacts fileFault(song::SongFileFault fileFault) {
  switch (fileFault) {
    case song::SongFileFault::none:
    case song::SongFileFault::cannotRead:
      break;
    case song::SongFileFault::cannotOpen:
      return fault(FileProblem::cannotOpen, errno != 0 ? std::strerror(errno) : "cannot open");
    case song::SongFileFault::tooLarge:
      return fault(FileProblem::tooLarge,
                   "its content is larger than " + megabytes(song::kMaxSongContentBytes));
    case song::SongFileFault::damagedGzip:
      return fault(FileProblem::damagedCompressedData, "the gzip data is damaged or cut off");
    case song::SongFileFault::shortGzip:
      return fault(FileProblem::notS98, "the gzip content is too short");
    case song::SongFileFault::noS98InGzip:
      return fault(FileProblem::notS98, "the gzip content holds no S98 file");
  }
  return fault(FileProblem::cannotOpen, "read error");
}

std::string unreadVersionText(unsigned char mark) {
  char text[48];
  if (mark > 0x20 && mark < 0x7F)
    std::snprintf(text, sizeof text, "S98 format version '%c' is not supported", mark);
  else
    std::snprintf(text, sizeof text, "S98 format version 0x%02X is not supported", mark);
  return text;
}

// The problem of an image that did not open, in the player's words.
SongFileFacts imageFault(song::S98ImageFault imageFault, const song::S98Image& image) {
  switch (imageFault) {
    case song::S98ImageFault::none:
      break;
    case song::S98ImageFault::file:
      return fileFault(image.fileFault);
    case song::S98ImageFault::empty:
      return fault(FileProblem::notS98, "the file is empty");
    case song::S98ImageFault::noHeader:
      return fault(FileProblem::notS98, "no S98 header");
    case song::S98ImageFault::shortHeader:
      return fault(FileProblem::notS98, "shorter than an S98 header");
    case song::S98ImageFault::unreadVersion:
      return fault(FileProblem::notS98, unreadVersionText(image.header.magic[3]));
    case song::S98ImageFault::brokenLayout:
      return fault(FileProblem::notS98, "its S98 version " +
                                            std::to_string(song::s98Version(image.header)) +
                                            " header points outside the file");
    case song::S98ImageFault::imageTooLarge:
      return fault(FileProblem::tooLarge,
                   "its zlib image is larger than " + megabytes(song::kMaxSongContentBytes));
    case song::S98ImageFault::damagedImage:
      return fault(FileProblem::damagedCompressedData,
                   "the zlib image is damaged or larger than its header says");
  }
  return SongFileFacts();
}

std::string formName(const song::S98Image& image) {
  std::string outer;
  switch (image.form) {
    case song::SongFileForm::plain:
      outer = "plain";
      break;
    case song::SongFileForm::gzip:
      outer = "gzip";
      break;
    case song::SongFileForm::tarGzip:
      outer = "tar.gz";
      break;
  }
  if (!image.zlibImage) return outer;
  return image.form == song::SongFileForm::plain ? "zlib image" : outer + ", zlib image";
}

// The facts of an image that opened: its form, layout and tags, and a walk of its stream.
SongFileFacts describeImage(const song::S98Image& image) {
  SongFileFacts facts;
  facts.form = formName(image);
  describeLayout(image.bytes, image.length, image.header, image.layout, facts);
  walkStream(image.bytes, image.length, image.header, image.layout, facts);
  facts.loops = image.header.loopOffset != 0;
  return facts;
}

}  // namespace

void setInspectLaterVersions(bool on) { inspectLaterVersions = on; }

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
  song::S98Image image;
  const song::S98ImageFault result = readS98Image(path.c_str(), inspectLaterVersions, &image);
  SongFileFacts facts =
      result == song::S98ImageFault::none ? describeImage(image) : imageFault(result, image);
  std::free(image.bytes);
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

}  // namespace player
