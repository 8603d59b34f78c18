// Test fixtures: S98 images built from a list of commands, the outer forms a file may take
// (gzip, gzip-compressed tar, plain tar, zlib-compressed image), and temporary files holding them.
//
//   Bytes image = S98Writer().title("Song").write(0x28, 0xF0).wait(3).markLoop().wait(1).end()
//                     .image();
//   TempFile file = writeS98(image, S98Form::tarGzip);   // removed when `file` goes
//   Song* song = loadSong(file.path().c_str());
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kEndByte = 0xFD;

// Builds an image: the 28-byte header, then the title (when given) with its zero byte, then the
// command stream, at dataOffset.
class S98Writer {
 public:
  // Address 0x000-0x0FF: first bank (0x00 a d); 0x100 + a: second bank (0x01 a d).
  S98Writer& write(uint32_t address, uint8_t data);
  // A write to device `device` of a later-version file (s98_later.h): command 2n, or 2n + 1 for
  // the second bank.
  S98Writer& writeTo(uint32_t device, uint32_t address, uint8_t data);
  // One tick as 0xFF; more as 0xFE with the count ticks - 2 in 7-bit groups.
  S98Writer& wait(uint32_t ticks);
  S98Writer& end(uint8_t endByte = kEndByte);
  // Any bytes at all, e.g. a cut-off command.
  S98Writer& raw(std::initializer_list<uint8_t> bytes);
  // The loop point: the command written next.
  S98Writer& markLoop();
  S98Writer& title(const std::string& text);

  Bytes image() const;
  uint32_t dataOffset() const;

 private:
  Bytes stream_;
  std::string title_;
  bool hasTitle_ = false;
  bool hasLoop_ = false;
  uint32_t loopInStream_ = 0;
};

// Header fields, for hand-made images.
Bytes s98Header(uint32_t titleOffset, uint32_t dataOffset, uint32_t loopOffset,
                uint32_t inflatedSize = 0);
void putLe32(Bytes& bytes, size_t at, uint32_t value);

// The count bytes of a 0xFE wait for the count n (ticks - 2).
Bytes waitCountBytes(uint32_t count);

enum class S98Form { plain, gzip, tarGzip, tar, zlibImage };

Bytes gzipBytes(const Bytes& content);
// A tar archive with one member: a 512-byte ustar header, the data padded to 512 bytes, and the
// two zero blocks that end an archive.
Bytes tarArchive(const Bytes& member, const std::string& memberName = "SONG.S98");
// The stored file of a zlib-compressed image: the image's bytes before its dataOffset (header
// with inflatedSize set, the rest zeroed, so a title is only found in the inflated image), then
// the whole image as one zlib stream. inflatedSize 0 means the image's own size.
Bytes zlibImageFile(const Bytes& image, uint32_t inflatedSize = 0);
Bytes inForm(const Bytes& image, S98Form form);

// A file in the temporary folder, removed again when the object goes.
class TempFile {
 public:
  explicit TempFile(const Bytes& contents, const std::string& suffix = ".s98");
  TempFile(TempFile&& other) noexcept;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  TempFile& operator=(TempFile&&) = delete;
  ~TempFile();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TempFile writeS98(const Bytes& image, S98Form form = S98Form::plain);
