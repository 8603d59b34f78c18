// S98 fixtures for tests: the image writer, the outer forms made with zlib, temporary files.
#include "support/s98_writer.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {
// The title, when there is one, starts directly after these bytes.
constexpr uint32_t kHeaderSize = 28;
constexpr size_t kTarBlock = 512;

void append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }

// A tar number field: width - 1 octal digits, zero-padded, then a zero byte.
void putOctal(Bytes& block, size_t at, size_t width, uint64_t value) {
  // Fills from the last digit backwards: 0644 in a width of 8 gives "0000644" and the zero byte.
  // Digits that do not fit are dropped.
  for (size_t i = width - 1; i-- > 0; value >>= 3) block[at + i] = uint8_t('0' + (value & 7));
  block[at + width - 1] = 0;
}
}  // namespace

// Addresses from 0x100 select the first device's second command byte: 0x1B4 is stored as 01 B4 and
// the data.
S98Writer& S98Writer::write(uint32_t address, uint8_t data) {
  stream_.push_back(address >= 0x100 ? 0x01 : 0x00);
  stream_.push_back(uint8_t(address & 0xFF));
  stream_.push_back(data);
  return *this;
}

// Device n owns command bytes 2n and 2n + 1, so device 1 at address 0x128 gives 03 28. The device
// must be below 64 for the command to stay under 0x80.
S98Writer& S98Writer::writeTo(uint32_t device, uint32_t address, uint8_t data) {
  stream_.push_back(uint8_t(2 * device + (address >= 0x100 ? 1 : 0)));
  stream_.push_back(uint8_t(address & 0xFF));
  stream_.push_back(data);
  return *this;
}

// One tick is the single byte 0xFF. Longer waits are 0xFE and a count of the ticks less 2, so 75
// ticks give FE 49.
S98Writer& S98Writer::wait(uint32_t ticks) {
  if (ticks == 0) throw std::invalid_argument("a wait lasts at least one tick");
  if (ticks == 1) {
    stream_.push_back(0xFF);
  } else {
    stream_.push_back(0xFE);
    append(stream_, waitCountBytes(ticks - 2));
  }
  return *this;
}

S98Writer& S98Writer::end(uint8_t endByte) {
  stream_.push_back(endByte);
  return *this;
}

// Adds bytes without any check, which is how tests build malformed commands.
S98Writer& S98Writer::raw(std::initializer_list<uint8_t> bytes) {
  stream_.insert(stream_.end(), bytes.begin(), bytes.end());
  return *this;
}

S98Writer& S98Writer::markLoop() {
  hasLoop_ = true;
  // Stored relative to the stream, so a title set afterwards does not shift it; image() adds the
  // data offset. A second call replaces the first mark.
  loopInStream_ = uint32_t(stream_.size());
  return *this;
}

S98Writer& S98Writer::title(const std::string& text) {
  title_ = text;
  // Kept apart from the text so that an empty title still gets an offset and a terminator.
  hasTitle_ = true;
  return *this;
}

uint32_t S98Writer::dataOffset() const {
  // The extra 1 is the title's zero byte: "Stress plain" has 12 characters, so data starts at 28 +
  // 13 = 41.
  return kHeaderSize + (hasTitle_ ? uint32_t(title_.size()) + 1 : 0);
}

// Changes nothing in the writer and adds no end byte, so a stream without end() yields an image
// that just stops.
Bytes S98Writer::image() const {
  const uint32_t data = dataOffset();
  Bytes bytes = s98Header(hasTitle_ ? kHeaderSize : 0, data, hasLoop_ ? data + loopInStream_ : 0);
  if (hasTitle_) {
    bytes.insert(bytes.end(), title_.begin(), title_.end());
    bytes.push_back(0);
  }
  append(bytes, stream_);
  return bytes;
}

void putLe32(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
}

// Bytes 4 to 11 stay zero. An offset of 0 stands for no title or no loop, and nothing checks that
// offsets lie inside the eventual image.
Bytes s98Header(uint32_t titleOffset, uint32_t dataOffset, uint32_t loopOffset,
                uint32_t inflatedSize) {
  Bytes header(kHeaderSize, 0);
  std::memcpy(header.data(), "S980", 4);
  putLe32(header, 12, inflatedSize);
  putLe32(header, 16, titleOffset);
  putLe32(header, 20, dataOffset);
  putLe32(header, 24, loopOffset);
  return header;
}

// Seven bits per byte, lowest group first, with the top bit set while more follow: 300 gives AC
// 02. The loop runs at least once, so 0 still gives one byte.
Bytes waitCountBytes(uint32_t count) {
  Bytes bytes;
  do {
    uint8_t group = count & 0x7F;
    count >>= 7;
    if (count != 0) group |= 0x80;
    bytes.push_back(group);
  } while (count != 0);
  return bytes;
}

Bytes gzipBytes(const Bytes& content) {
  z_stream stream{};
  // A window value of 15 + 16 selects the largest window and a gzip wrapper instead of a zlib one.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  // Everything is deflated in one call, so the buffer must hold the whole result.
  Bytes out(deflateBound(&stream, uLong(content.size())) + 64);
  stream.next_in = const_cast<Bytef*>(content.data());
  stream.avail_in = uInt(content.size());
  stream.next_out = out.data();
  stream.avail_out = uInt(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  // Checked after deflateEnd, so the stream's memory is released before the exception leaves.
  if (result != Z_STREAM_END) throw std::runtime_error("gzip deflate failed");
  return out;
}

Bytes tarArchive(const Bytes& member, const std::string& memberName) {
  Bytes header(kTarBlock, 0);
  // At most 99 characters are copied, so the 100-byte name field keeps a terminating zero.
  std::memcpy(header.data(), memberName.data(), std::min(memberName.size(), size_t(99)));
  putOctal(header, 100, 8, 0644);
  putOctal(header, 108, 8, 0);
  putOctal(header, 116, 8, 0);
  putOctal(header, 124, 12, member.size());
  putOctal(header, 136, 12, 0);
  header[156] = '0';
  std::memcpy(&header[257], "ustar", 6);
  std::memcpy(&header[263], "00", 2);
  // The tar checksum is defined with its own field counted as spaces, so they must be in place
  // before summing. The result then takes six digits and a zero, and the eighth byte remains a
  // space.
  std::memset(&header[148], ' ', 8);
  unsigned sum = 0;
  for (uint8_t byte : header) sum += byte;
  putOctal(header, 148, 7, sum);
  // Rounds up to whole blocks: 513 bytes take 1024, 512 take 512.
  const size_t paddedMember = (member.size() + kTarBlock - 1) / kTarBlock * kTarBlock;
  // The two extra zero blocks mark the end of the archive.
  Bytes archive(kTarBlock + paddedMember + 2 * kTarBlock, 0);
  std::copy(header.begin(), header.end(), archive.begin());
  std::copy(member.begin(), member.end(), archive.begin() + kTarBlock);
  return archive;
}

// The result is a readable header, zeros up to the data offset, then the entire image compressed,
// its own header and title included. A nonzero inflatedSize overrides the true size, which lets a
// test declare a false one.
Bytes zlibImageFile(const Bytes& image, uint32_t inflatedSize) {
  if (image.size() < kHeaderSize) throw std::invalid_argument("image shorter than a header");
  const uint32_t dataOffset = uint32_t(image[20]) | uint32_t(image[21]) << 8 |
                              uint32_t(image[22]) << 16 | uint32_t(image[23]) << 24;
  Bytes stored(image.begin(), image.begin() + kHeaderSize);
  stored.resize(std::max<size_t>(dataOffset, kHeaderSize), 0);
  putLe32(stored, 12, inflatedSize != 0 ? inflatedSize : uint32_t(image.size()));
  uLongf length = compressBound(uLong(image.size()));
  Bytes packed(length);
  // On entry length is the room available; on return it is the bytes used, hence the resize below.
  if (compress(packed.data(), &length, image.data(), uLong(image.size())) != Z_OK) {
    throw std::runtime_error("compress failed");
  }
  packed.resize(length);
  append(stored, packed);
  return stored;
}

Bytes inForm(const Bytes& image, S98Form form) {
  switch (form) {
    case S98Form::plain:
      return image;
    case S98Form::gzip:
      return gzipBytes(image);
    case S98Form::tarGzip:
      return gzipBytes(tarArchive(image));
    case S98Form::tar:
      return tarArchive(image);
    case S98Form::zlibImage:
      return zlibImageFile(image);
  }
  throw std::invalid_argument("unknown form");
}

// Creates the file in TMPDIR, or in /tmp when that is unset or empty, and throws if it cannot be
// created or filled.
TempFile::TempFile(const Bytes& contents, const std::string& suffix) {
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/ombrix-XXXXXX" + suffix;
  // mkstemps overwrites the X in place, so it needs a writable, zero-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemps(name.data(), int(suffix.size()));
  if (fd < 0) throw std::runtime_error("cannot create a temporary file");
  size_t done = 0;
  while (done < contents.size()) {
    // A write may accept fewer bytes than asked, so the loop continues from what is done.
    const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n <= 0) {
      ::close(fd);
      ::unlink(name.data());
      // The destructor does not run when a constructor throws, so the file is closed and removed
      // by hand first.
      throw std::runtime_error("cannot write a temporary file");
    }
    done += size_t(n);
  }
  ::close(fd);
  path_ = name.data();
}

TempFile::TempFile(TempFile&& other) noexcept : path_(std::move(other.path_)) {
  // A moved-from string may keep its text; clearing it leaves one owner, so the file is not
  // deleted while the new object still uses it.
  other.path_.clear();
}

TempFile::~TempFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

// The file lasts as long as the returned object, so callers must keep it while they use the path.
TempFile writeS98(const Bytes& image, S98Form form) { return TempFile(inForm(image, form)); }
