// Hostile files against the module as a host loads it: content that inflates past the 64 MiB
// bound (a gzip bomb of many members, 4 GiB in all; a zlib image that claims 4 GiB), content of
// exactly the bound in both compressed forms, an instant of 22 million writes without a wait, and
// a device where a song is expected. Each is asked about (GetFileInfo), then played and stopped
// at once: the module must refuse or play each one, and the process's peak memory may grow by no
// more than the bound and a few MB. Prints what each took; a hang is caught by the test's
// time-out, not by a clock.
//
//   attack_files MODULE
//
// Exit status 0 when every file was answered as expected within the memory bound.
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/host_interface.h"
#include "stress_system.h"

using namespace host;

namespace {

constexpr uint32_t kBound = 64u << 20;  // the most content the module takes from a file
constexpr uint32_t kHeaderSize = 32;
constexpr size_t kMemorySlack = 16u << 20;
// AddressSanitizer holds freed blocks back in its quarantine and adds shadow memory, so there
// the peak says nothing about the module: it is printed, and the bound held only without it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeakMemoryMeasures = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPeakMemoryMeasures = false;
#else
constexpr bool kPeakMemoryMeasures = true;
#endif
#else
constexpr bool kPeakMemoryMeasures = true;
#endif
constexpr uint8_t kEndByte = 0xFD;

// A version 0 header with the stream right after it.
std::vector<uint8_t> header(uint32_t inflatedSize) {
  std::vector<uint8_t> bytes(kHeaderSize, 0);
  std::memcpy(bytes.data(), "S980", 4);
  for (int i = 0; i < 4; ++i) bytes[12 + i] = uint8_t(inflatedSize >> (8 * i));
  bytes[20] = uint8_t(kHeaderSize);
  return bytes;
}

// `head`, then `count` copies of `fill` (a unit of bytes), deflated with gzip framing when `gzip`
// is set, else zlib. Read in small pieces: only the small deflated result is held.
std::vector<uint8_t> deflated(bool gzip, const std::vector<uint8_t>& head,
                              const std::vector<uint8_t>& fill, uint64_t count) {
  z_stream stream = {};
  std::vector<uint8_t> result;
  if (deflateInit2(&stream, 9, Z_DEFLATED, gzip ? 31 : 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    return result;
  }
  constexpr uint64_t kUnitsAPiece = 4096;
  std::vector<uint8_t> piece;
  for (uint64_t i = 0; i < kUnitsAPiece; ++i) piece.insert(piece.end(), fill.begin(), fill.end());
  uint8_t buffer[1 << 14];
  auto pump = [&](const uint8_t* data, size_t length, int flush) {
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = uInt(length);
    do {
      stream.next_out = buffer;
      stream.avail_out = sizeof buffer;
      deflate(&stream, flush);
      result.insert(result.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
    } while (stream.avail_out == 0);
  };
  pump(head.data(), head.size(), Z_NO_FLUSH);
  for (uint64_t left = count; left > 0;) {
    const uint64_t units = left < kUnitsAPiece ? left : kUnitsAPiece;
    pump(piece.data(), size_t(units * fill.size()), Z_NO_FLUSH);
    left -= units;
  }
  pump(nullptr, 0, Z_FINISH);
  deflateEnd(&stream);
  return result;
}

bool put(std::FILE* out, const std::vector<uint8_t>& bytes) {
  return !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

struct Attack {
  const char* name;
  bool plays;  // loads and plays; otherwise refused as a file that cannot be read
};

// Writes the attack `name` into `path`.
bool writeAttack(const std::string& name, const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  bool ok = true;
  const std::vector<uint8_t> end = {kEndByte};
  if (name == "gzip-bomb-4GiB") {
    // 256 gzip members of 16 MiB each: a reader of concatenated members would take them all.
    constexpr uint32_t kMember = 16u << 20;
    ok = put(out, deflated(true, header(0), end, kMember - kHeaderSize));
    const std::vector<uint8_t> member = deflated(true, {}, end, kMember);
    for (int i = 1; i < 256 && ok; ++i) ok = put(out, member);
  } else if (name == "gzip-bound-plus-1") {
    ok = put(out, deflated(true, header(0), end, uint64_t(kBound) + 1 - kHeaderSize));
  } else if (name == "gzip-at-the-bound") {
    ok = put(out, deflated(true, header(0), end, kBound - kHeaderSize));
  } else if (name == "zlib-image-claims-4GiB") {
    ok = put(out, header(0xFFFFFFFFu)) && put(out, deflated(false, {}, end, 1u << 20));
  } else if (name == "zlib-image-at-the-bound") {
    ok = put(out, header(kBound)) && put(out, deflated(false, header(0), end, kBound - kHeaderSize));
  } else if (name == "writes-without-a-wait") {
    // As many writes as fit the bound, then an end byte: one instant of 22 million writes.
    ok = put(out, header(0));
    const uint8_t write[] = {0x00, 0x28, 0x00};
    std::vector<uint8_t> piece;
    for (int i = 0; i < 4096; ++i) piece.insert(piece.end(), write, write + 3);
    for (uint32_t left = (kBound - kHeaderSize - 1) / 3; left > 0 && ok;) {
      const uint32_t writes = left < 4096 ? left : 4096;
      ok = std::fwrite(piece.data(), 3, writes, out) == writes;
      left -= writes;
    }
    ok = ok && std::fputc(kEndByte, out) != EOF;
  }
  return std::fclose(out) == 0 && ok;
}

int OMBRIX_CDECL outOpen(int, int, int, int, int) { return 100; }
void OMBRIX_CDECL outNothing() {}
void OMBRIX_CDECL outNoDialog(HWND) {}
int OMBRIX_CDECL outWrite(char*, int) { return 0; }
int OMBRIX_CDECL outCanWrite() { return 1 << 20; }
int OMBRIX_CDECL outAnswer() { return 0; }
int OMBRIX_CDECL outPause(int) { return 0; }
void OMBRIX_CDECL outSetInt(int) {}
char outputDescription[] = "attack-files output";
Out_Module output = {0x10, outputDescription, 0, nullptr, nullptr, outNoDialog, outNoDialog,
                     outNothing, outNothing, outOpen, outNothing, outWrite, outCanWrite,
                     outAnswer, outPause, outSetInt, outSetInt, outSetInt, outAnswer, outAnswer};
void OMBRIX_CDECL hookInfo(int, int, int, int) {}
void OMBRIX_CDECL hookInit(int, int) {}
void OMBRIX_CDECL hookPcm(void*, int, int, int) {}
void OMBRIX_CDECL hookSetInfo(int, int) {}
int OMBRIX_CDECL hookInactive() { return 0; }

void installHost(In_Module* module) {
  module->hMainWindow = nullptr;
  module->outMod = &output;
  module->SetInfo = hookInfo;
  module->SAVSAInit = hookInit;
  module->SAVSADeInit = outNothing;
  module->SAAddPCMData = hookPcm;
  module->VSAAddPCMData = hookPcm;
  module->VSASetInfo = hookSetInfo;
  module->dsp_isactive = hookInactive;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s MODULE\n", argv[0]);
    return 2;
  }
  const std::string folder = makeScratchFolder();
  std::string error;
  LoadedModule* library = folder.empty() ? nullptr : loadModuleFile(argv[1], &error);
  if (library == nullptr) {
    std::fprintf(stderr, "cannot make a scratch folder or load %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  auto getModule = reinterpret_cast<In_Module*(OMBRIX_CDECL*)()>(moduleSymbol(library, "winampGetInModule2"));
  In_Module* module = getModule ? getModule() : nullptr;
  if (module == nullptr) {
    std::fprintf(stderr, "%s has no input-module record\n", argv[1]);
    return 1;
  }
  module->hDllInstance = moduleInstance(library);
  installHost(module);
  module->Init();

  const Attack attacks[] = {
      {"gzip-bomb-4GiB", false},          {"gzip-bound-plus-1", false},
      {"zlib-image-claims-4GiB", false},  {"gzip-at-the-bound", true},
      {"zlib-image-at-the-bound", true},  {"writes-without-a-wait", true},
  };
  const size_t peakBefore = peakMemoryBytes();
  int failures = 0;
  std::vector<std::string> paths;
  for (const Attack& attack : attacks) paths.push_back(folder + attack.name + ".s98");
  paths.push_back(deviceName());
  for (size_t i = 0; i < paths.size(); ++i) {
    const bool isDevice = i == paths.size() - 1;
    const char* name = isDevice ? "a device" : attacks[i].name;
    const bool plays = !isDevice && attacks[i].plays;
    if (!isDevice && !writeAttack(name, paths[i])) {
      std::fprintf(stderr, "cannot write %s\n", paths[i].c_str());
      return 1;
    }
    char title[2048] = "";
    int length = -7;
    const int64_t began = nowMs();
    module->GetFileInfo(paths[i].c_str(), title, &length);
    const int64_t asked = nowMs();
    module->Play(paths[i].c_str());
    module->Stop();
    const int64_t stopped = nowMs();
    const bool answered = plays ? length >= 0 : length == -7 && title[0] == '\0';
    if (!answered) ++failures;
    std::printf("%-24s %s: GetFileInfo %lld ms, Play and Stop %lld ms, peak memory %zu KB%s\n",
                name, plays ? "plays" : "refused", (long long)(asked - began),
                (long long)(stopped - asked), peakMemoryBytes() / 1024,
                answered ? "" : "  (not as expected)");
    if (!isDevice) std::remove(paths[i].c_str());
  }
  const size_t growth = peakMemoryBytes() - peakBefore;
  if (kPeakMemoryMeasures && growth > kBound + kMemorySlack) {
    std::printf("peak memory grew by %zu KB, more than the bound and %zu KB\n", growth / 1024,
                kMemorySlack / 1024);
    ++failures;
  }
  module->Quit();
  unloadModuleFile(library);
  removeScratchFolder(folder);
  std::printf(failures == 0 ? "passed\n" : "FAILED\n");
  return failures == 0 ? 0 : 1;
}
