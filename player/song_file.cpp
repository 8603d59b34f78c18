// Inspection of an S98 file's outer form and header, independent of the module.
#include "player/song_file.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "player/system.h"
#include "song/s98_header.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr size_t kTarHeaderBlock = 512;
constexpr size_t kShortestGzipContent = 16;
constexpr unsigned char kS98Magic[4] = {'S', '9', '8', '0'};

SongFileFacts fault(FileProblem problem, const std::string& detail) {
  SongFileFacts facts;
  facts.problem = problem;
  facts.detail = detail;
  return facts;
}

bool readWholeFile(const std::string& path, Bytes& bytes, std::string& error) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  unsigned char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) error = "read error";
  return !failed;
}

// Inflates every gzip member of the file into content; false on damaged or cut-off data.
bool inflateGzip(const Bytes& file, Bytes& content) {
  z_stream stream;
  std::memset(&stream, 0, sizeof stream);
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(file.data());
  stream.avail_in = static_cast<uInt>(file.size());
  unsigned char out[65536];
  bool intact = true;
  for (;;) {
    stream.next_out = out;
    stream.avail_out = sizeof out;
    int result = inflate(&stream, Z_NO_FLUSH);
    content.insert(content.end(), out, out + (sizeof out - stream.avail_out));
    if (result == Z_STREAM_END) {
      bool anotherMember =
          stream.avail_in >= 2 && stream.next_in[0] == 0x1F && stream.next_in[1] == 0x8B;
      if (!anotherMember) break;
      inflateReset(&stream);
      continue;
    }
    if (result != Z_OK) {
      intact = false;
      break;
    }
  }
  inflateEnd(&stream);
  return intact;
}

// Whether the zlib stream in source inflates whole to at most limit bytes.
bool zlibStreamFits(const unsigned char* source, size_t length, unsigned long limit) {
  z_stream stream;
  std::memset(&stream, 0, sizeof stream);
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(source);
  stream.avail_in = static_cast<uInt>(length);
  unsigned char out[65536];
  unsigned long produced = 0;
  int result;
  do {
    stream.next_out = out;
    stream.avail_out = sizeof out;
    result = inflate(&stream, Z_NO_FLUSH);
    produced += sizeof out - stream.avail_out;
  } while (result == Z_OK && produced <= limit);
  inflateEnd(&stream);
  return result == Z_STREAM_END && produced <= limit;
}

bool holdsS98At(const Bytes& bytes, size_t offset) {
  return bytes.size() >= offset + 3 && std::memcmp(bytes.data() + offset, "S98", 3) == 0;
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
  Bytes file;
  std::string error;
  if (!readWholeFile(path, file, error)) return fault(FileProblem::cannotOpen, error);
  if (file.empty()) return fault(FileProblem::notS98, "the file is empty");

  SongFileFacts facts;
  Bytes image;
  if (file.size() >= 2 && file[0] == 0x1F && file[1] == 0x8B) {
    Bytes content;
    if (!inflateGzip(file, content))
      return fault(FileProblem::damagedCompressedData, "the gzip data is damaged or cut off");
    if (content.size() < kShortestGzipContent)
      return fault(FileProblem::notS98, "the gzip content is too short");
    if (holdsS98At(content, 0)) {
      facts.form = "gzip";
      image.swap(content);
    } else if (holdsS98At(content, kTarHeaderBlock)) {
      facts.form = "tar.gz";
      image.assign(content.begin() + kTarHeaderBlock, content.end());
    } else {
      return fault(FileProblem::notS98, "the gzip content holds no S98 file");
    }
  } else {
    facts.form = "plain";
    image.swap(file);
  }

  if (!holdsS98At(image, 0)) return fault(FileProblem::notS98, "no S98 header");
  if (image.size() < kS98HeaderSize)
    return fault(FileProblem::notS98, "shorter than an S98 header");
  S98Header header = decodeS98Header(image.data());
  if (header.magic[3] != kS98Magic[3]) {
    char version[48];
    unsigned char mark = header.magic[3];
    if (mark > 0x20 && mark < 0x7F)
      std::snprintf(version, sizeof version, "S98 format version '%c' is not supported", mark);
    else
      std::snprintf(version, sizeof version, "S98 format version 0x%02X is not supported", mark);
    return fault(FileProblem::notS98, version);
  }
  if (header.inflatedSize != 0) {
    size_t start = header.dataOffset < image.size() ? header.dataOffset : image.size();
    if (!zlibStreamFits(image.data() + start, image.size() - start, header.inflatedSize)) {
      return fault(FileProblem::damagedCompressedData,
                   "the zlib image is damaged or larger than its header says");
    }
    facts.form = facts.form == "plain" ? "zlib image" : facts.form + ", zlib image";
  }
  facts.loops = header.loopOffset != 0;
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
  }
  return "";
}
