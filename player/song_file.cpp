// Inspection of an S98 file's outer form and header, independent of the module.
#include "player/song_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "host/file_info.h"
#include "player/system.h"
#include "player/text.h"
#include "song/command_stream.h"
#include "song/dcsg_variant.h"
#include "song/s98_devices.h"
#include "song/s98_image.h"
#include "song/song.h"
#include "song/song_info.h"
#include "song/song_tags.h"
#include "song/tick_clock.h"
#include "dsp/output_rate.h"

namespace player {

namespace {

SongFileFacts fault(FileProblem problem, const std::string& detail) {
  SongFileFacts facts;
  facts.problem = problem;
  facts.detail = detail;
  return facts;
}

// A walk of the command stream as replay reads it, bound included.
struct StreamWalk {
  const uint8_t* image;
  uint32_t length;
  const song::S98Layout& layout;
  song::TickClock clock;
  uint32_t offset;
  uint64_t ticks;
  uint32_t commandsInSecond;

  // Reads commands up to the end of the pass; when `loopOffset` is not 0, gives in `loopMs`
  // where song time stood the first time the walk came to it.
  void walkPass(uint32_t loopOffset, int32_t& loopMs) {
    for (;;) {
      if (loopOffset != 0 && offset == loopOffset && loopMs < 0)
        loopMs = song::msAtTick(clock, ticks);
      const song::StreamCommand command = song::readSongCommand(image, length, offset, layout,
                                                                clock, ticks, commandsInSecond);
      if (command.kind == song::StreamCommandKind::end) return;
      if (command.kind == song::StreamCommandKind::wait) ticks += uint64_t(command.ticks);
      offset = command.next;
    }
  }
  // Whether the pass ended at a command that is whole: one the bound on a second's commands cut.
  bool endedByTheBound() const {
    return song::readStreamCommand(image, length, offset, song::s98CommandDevices(layout),
                                   int32_t(clock.maxWaitTicks))
               .kind != song::StreamCommandKind::end;
  }
  // Whether the pass ran into the image's end, or into a write or wait the end cuts off.
  bool endedCutOff() const {
    return offset >= length || image[offset] < 2 * song::s98CommandDevices(layout) ||
           image[offset] == song::kS98WaitTicks;
  }
};

// Walks the stream from dataOffset to its end: where the loop offset falls in it, and whether
// the end is an end command, the end of the image, or the bound on a second's commands. A loop
// that comes back within a second adds its commands to that second's again and again, so the
// loop is followed, as replay follows it, until song time has passed the second after the one
// in which the first pass ended: by then every second a pass can share with the next has been
// counted. That costs at most twice the bound's commands.
void walkStream(const uint8_t* image, uint32_t length, const song::S98Header& header,
                const song::S98Layout& layout, SongFileFacts& facts) {
  StreamWalk walk = {image, length, layout,
                     song::makeTickClock(layout.tickNumerator, layout.tickDenominator),
                     header.dataOffset, 0, 0};
  walk.walkPass(header.loopOffset, facts.loopMs);
  facts.loopOffset = header.loopOffset;
  facts.loopOutsideStream = header.loopOffset != 0 && facts.loopMs < 0;
  facts.tooDense = walk.endedByTheBound();
  facts.cutOff = !facts.tooDense && walk.endedCutOff();
  const bool loops = header.loopOffset != 0 && !facts.loopOutsideStream;
  const int64_t lastSecond = song::framesAtTick(walk.clock, walk.ticks) / dsp::kOutputRateHz + 1;
  while (loops && !facts.tooDense &&
         song::framesAtTick(walk.clock, walk.ticks) / dsp::kOutputRateHz <= lastSecond) {
    const uint64_t passStart = walk.ticks;
    int32_t unused = -1;
    walk.offset = header.loopOffset;
    walk.walkPass(0, unused);
    facts.tooDense = walk.endedByTheBound();
    if (walk.ticks == passStart || walk.endedCutOff()) break;
  }
  if (facts.tooDense) facts.denseEndMs = song::msAtTick(walk.clock, walk.ticks);
}

// Tag names are compared without regard to ASCII case, as the module compares them.
std::string asciiLowerCase(std::string name) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return name;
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
void describeLayout(const uint8_t* image, uint32_t length, const song::S98Layout& layout,
                    SongFileFacts& facts) {
  facts.version = layout.version;
  facts.tickNumerator = layout.tickNumerator;
  facts.tickDenominator = layout.tickDenominator;
  song::S98TagBlock block;
  const bool tagged = song::findS98TagsInImage(image, length, layout.version, layout.titleOffset, block);
  song::DevicePlan plans[song::kS98MaxDevices];
  song::planDevices(layout, plans);
  for (uint32_t i = 0; i < layout.deviceCount; ++i) {
    const song::S98Device& device = layout.devices[i];
    const bool skipped = plans[i].role == song::DeviceRole::skipped;
    facts.devices.push_back(
        {device.type, song::s98DeviceName(device.type), device.clock, device.panning, skipped,
         skipped && song::planDevice(device).role != song::DeviceRole::skipped, ""});
    if (plans[i].role == song::DeviceRole::dcsg) facts.devices.back().variant = dcsgVariantText(tagged ? &block : nullptr);
  }
  if (!tagged) return;
  // The names seen, in lower case: each tag is looked up once, so that a block of any number of
  // tags is listed in time in proportion to its length.
  std::unordered_set<std::string> names;
  uint32_t at = 0;
  song::S98Tag tag;
  while (song::nextS98Tag(block, at, tag)) {
    std::string name = tagText(block, tag.name, tag.nameLength);
    if (names.insert(asciiLowerCase(name)).second)
      facts.tags.emplace_back(std::move(name), tagText(block, tag.value, tag.valueLength));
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

std::string hexOffset(uint32_t offset) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", offset);
  return text;
}

// "its tick of 48696/1 s, 48696 s, is too long: at most 48695.77 s": the tick as the header
// gives it, in seconds, and the longest a wait can span.
std::string tickBoundText(const song::S98Layout& layout) {
  char text[112];
  std::snprintf(text, sizeof text, "its tick of %u/%u s, %.6g s, is too long: at most %.2f s",
                layout.tickNumerator,
                layout.tickDenominator, double(layout.tickNumerator) / layout.tickDenominator,
                double(song::kLongestTickFrames) / dsp::kOutputRateHz);
  return text;
}

// What is wrong with a later version's header that was refused.
std::string layoutFaultText(const song::S98Image& image) {
  switch (image.layoutFault) {
    case song::S98LayoutFault::none:
      break;
    case song::S98LayoutFault::dataOutside:
      return "its data offset " + hexOffset(image.header.dataOffset) + " is outside the file";
    case song::S98LayoutFault::loopOutside:
      return "its loop offset " + hexOffset(image.header.loopOffset) + " is outside the file";
    case song::S98LayoutFault::tooManyDevices:
      return std::to_string(image.layout.listedDevices) + " devices; at most " +
             std::to_string(song::kS98MaxDevices);
    case song::S98LayoutFault::listOutside:
      return "its device list runs past the end of the file";
    case song::S98LayoutFault::tickTooLong:
      return tickBoundText(image.layout);
  }
  return "";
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
      return fault(FileProblem::badHeader, layoutFaultText(image));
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

// The title at the header's title offset of an image without a tag block, up to its zero byte
// or the image's end, as the module reads it.
std::string storedTitleOf(const song::S98Image& image) {
  song::S98TagBlock block;
  const uint32_t offset = image.header.titleOffset;
  if (offset == 0 || offset >= image.length ||
      song::findS98TagsInImage(image.bytes, image.length, image.layout.version, offset, block))
    return "";
  const char* title = reinterpret_cast<const char*>(image.bytes) + offset;
  return ansiToUtf8(std::string(title, strnlen(title, image.length - offset)));
}

// The facts of an image that opened: its form, layout and tags, and a walk of its stream.
SongFileFacts describeImage(const song::S98Image& image) {
  SongFileFacts facts;
  facts.form = formName(image);
  describeLayout(image.bytes, image.length, image.layout, facts);
  facts.storedTitle = storedTitleOf(image);
  walkStream(image.bytes, image.length, image.header, image.layout, facts);
  facts.loops = image.header.loopOffset != 0;
  return facts;
}

}  // namespace

SongFileFacts inspectSongFile(const std::string& path, const song::SongSettings& settings) {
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
  const song::S98ImageFault result = readS98Image(path.c_str(), settings.laterVersions, &image);
  if (result != song::S98ImageFault::none) {
    SongFileFacts facts = imageFault(result, image);
    std::free(image.bytes);
    return facts;
  }
  SongFileFacts facts = describeImage(image);
  // The module's title and lengths, from the song it would load out of these very bytes.
  song::Song* loaded = song::songFromImage(&image, settings);
  if (loaded != nullptr) {
    std::vector<char> title(host::kHostTitleCapacity, '\0');
    song::writeSongTitle(loaded, path.c_str(), title.data(), host::kHostTitleCapacity);
    facts.title = title.data();
    facts.lengths = song::measureSongLengths(loaded);
    facts.loads = true;
    loaded->player.destroy(loaded);
  }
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
    case FileProblem::badHeader:
      return "bad S98 header";
    case FileProblem::damagedCompressedData:
      return "damaged compressed data";
    case FileProblem::tooLarge:
      return "too large";
  }
  return "";
}

}  // namespace player
