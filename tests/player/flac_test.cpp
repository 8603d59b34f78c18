// Tests of ombrix's FLAC output through the real binary: decoded by libFLAC, a FLAC file holds
// exactly the samples of the WAV render, at any compression level, as a file and as a stream;
// its Vorbis comments and the WAV file's INFO chunk carry the song's tags in UTF-8, and the FLAC
// file the ReplayGain of what it holds; the WAV writer's rules hold for it too.
#include <FLAC/metadata.h>
#include <FLAC/stream_decoder.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <map>

#include "fixture_songs.h"
#include "ombrix_run.h"
#include "support/s98_later.h"
#include "wav_checks.h"

namespace fs = std::filesystem;

namespace {

// What the decoder callbacks below gather from one FLAC file. libFLAC hands its address back to
// them as the untyped data pointer, so it must stay alive until the decoder is finished.
struct DecodedFlac {
  bool valid = true;  // decoded without error, its MD5 signature (when set) matching
  unsigned rate = 0, channels = 0, bits = 0;
  // Counted per channel, as STREAMINFO does; 0 there means that the length is unknown.
  uint64_t totalSamples = 0;
  // Interleaved by channel, so a stereo file yields twice totalSamples values: 88,200 for one
  // second at 44,100 Hz.
  std::vector<int16_t> samples;
};

// libFLAC calls this once per decoded frame, with a separate buffer for each channel. Looping over
// channels inside samples interleaves them in the order WAV data has, so the result compares
// directly with wavSamples.
FLAC__StreamDecoderWriteStatus collectFrame(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                            const FLAC__int32* const channels[], void* data) {
  auto* decoded = static_cast<DecodedFlac*>(data);
  // blocksize counts samples per channel: a stereo block of 4096 adds 8192 values. The cast to 16
  // bits loses nothing while the stream is 16-bit, which the first test checks through bits.
  for (unsigned i = 0; i < frame->header.blocksize; ++i)
    for (unsigned c = 0; c < frame->header.channels; ++c)
      decoded->samples.push_back(int16_t(channels[c][i]));
  return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void takeStreamInfo(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* data) {
  auto* decoded = static_cast<DecodedFlac*>(data);
  // stream_info is one member of a union, so it may be read only from a block of this type.
  if (block->type != FLAC__METADATA_TYPE_STREAMINFO) return;
  decoded->rate = block->data.stream_info.sample_rate;
  decoded->channels = block->data.stream_info.channels;
  decoded->bits = block->data.stream_info.bits_per_sample;
  decoded->totalSamples = block->data.stream_info.total_samples;
}

// libFLAC can report a damaged frame here, find the next one and carry on with its process call
// still returning true, so the error has to be remembered in the flag.
void noteError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data) {
  static_cast<DecodedFlac*>(data)->valid = false;
}

DecodedFlac decodeFlac(const std::string& path) {
  DecodedFlac decoded;
  FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
  // MD5 checking can be switched on only before the decoder is initialised.
  FLAC__stream_decoder_set_md5_checking(decoder, true);
  // The chain ends by reading valid again, since noteError may have cleared it during processing;
  // without that operand the assignment would put true back. When init fails, nothing is processed
  // and the samples stay empty.
  decoded.valid =
      FLAC__stream_decoder_init_file(decoder, path.c_str(), collectFrame, takeStreamInfo, noteError,
                                     &decoded) == FLAC__STREAM_DECODER_INIT_STATUS_OK &&
      FLAC__stream_decoder_process_until_end_of_stream(decoder) && decoded.valid;
  // finish returns false when the MD5 signature in the header differs from that of the decoded
  // samples. It stands first in the && so that it runs, and closes the file, even when valid is
  // already false.
  decoded.valid = FLAC__stream_decoder_finish(decoder) && decoded.valid;
  FLAC__stream_decoder_delete(decoder);
  return decoded;
}

// The Vorbis comments of a FLAC file, by name.
std::map<std::string, std::string> flacComments(const std::string& path) {
  std::map<std::string, std::string> comments;
  FLAC__StreamMetadata* tags = nullptr;
  // A file that cannot be read, or has no comment block, gives an empty map, so the callers'
  // lookups of expected names fail.
  if (!FLAC__metadata_get_tags(path.c_str(), &tags)) return comments;
  for (FLAC__uint32 i = 0; i < tags->data.vorbis_comment.num_comments; ++i) {
    const FLAC__StreamMetadata_VorbisComment_Entry& entry = tags->data.vorbis_comment.comments[i];
    const std::string text(reinterpret_cast<const char*>(entry.entry), entry.length);
    const size_t equals = text.find('=');
    // Splits at the first equals sign, so "COMMENT=a=b" gives the value "a=b". A repeated name
    // keeps its last value, so the map's size counts distinct names.
    comments[text.substr(0, equals)] = text.substr(equals + 1);
  }
  // The block returned by get_tags belongs to the caller; the map holds copies of its text, so it
  // can go now.
  FLAC__metadata_object_delete(tags);
  return comments;
}

// Renders `song` for `seconds` into out with further arguments; false, with what it said, on
// failure.
void render(const std::string& song, const std::string& out, std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"render", song, "--seconds", "1", "-o", out};
  args.insert(args.end(), extra.begin(), extra.end());
  const OmbrixResult result = runOmbrix(args);
  // ASSERT_EQ returns from this helper alone: the calling test goes on after a failed render, with
  // the failure recorded.
  ASSERT_EQ(0, result.status) << out << ": " << result.err;
}

// Checks one direction: names in held that expected lacks pass unnoticed, which is why the callers
// compare the sizes of the maps as well.
void expectHeld(const std::map<std::string, std::string>& expected,
                const std::map<std::string, std::string>& held, const std::string& where) {
  for (const auto& entry : expected) {
    const auto found = held.find(entry.first);
    // Fatal, since found could not be dereferenced in the next check if the name were missing.
    ASSERT_NE(held.end(), found) << where << " has no " << entry.first;
    EXPECT_EQ(entry.second, found->second) << where << " " << entry.first;
  }
}

// A title arrives in two ways, in a UTF-8 tag block and in Shift-JIS in a version 0 song, and must
// leave as UTF-8 in both file types. Tag names are translated on the way: game becomes ALBUM and
// IPRD, year becomes DATE and ICRD.
TEST(Flac, HoldsTheSamplesOfTheWavRenderAndTheSongsTags) {
  ScratchFolder folder;
  LaterLayout layout;
  layout.hasTags = true;
  layout.utf8Tags = true;
  layout.tags =
      "title=\xE6\xA3\xAE\xE3\x81\xAE\xE6\xAD\x8C\nartist=Someone\ngame=A Game\nyear=1992\n"
      "genre=Game\ncomment=First stage\ncopyright=(C) 1992\ns98by=Logger\nempty=\n";
  const std::string tagged =
      writeSong(folder, "tagged.s98", rewriteAsLater(toneSong("Unused", 150, false), layout));
  // Version 0, its title in Shift-JIS: "テスト".
  const std::string titled =
      writeSong(folder, "titled.s98", toneSong("\x83\x65\x83\x58\x83\x67", 150, false));
  const struct {
    std::string song;
    std::map<std::string, std::string> comments, info;
  } cases[] = {
      {tagged,
       {{"TITLE", "\xE6\xA3\xAE\xE3\x81\xAE\xE6\xAD\x8C"},
        {"ARTIST", "Someone"},
        {"ALBUM", "A Game"},
        {"DATE", "1992"},
        {"GENRE", "Game"},
        {"COMMENT", "First stage"},
        {"COPYRIGHT", "(C) 1992"},
        {"S98BY", "Logger"}},
       {{"INAM", "\xE6\xA3\xAE\xE3\x81\xAE\xE6\xAD\x8C"},
        {"IART", "Someone"},
        {"IPRD", "A Game"},
        {"ICRD", "1992"},
        {"IGNR", "Game"},
        {"ICMT", "First stage"},
        {"ICOP", "(C) 1992"}}},
      {titled,
       {{"TITLE", "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"}},
       {{"INAM", "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"}}},
  };
  for (const auto& c : cases) {
    // Both cases use the same two names, so the second round also replaces files that the first
    // one left.
    const std::string wav = folder.file("out.wav"), flac = folder.file("out.flac");
    render(c.song, wav);
    render(c.song, flac);
    const DecodedFlac decoded = decodeFlac(flac);
    EXPECT_TRUE(decoded.valid) << c.song;
    EXPECT_EQ(44100u, decoded.rate);
    EXPECT_EQ(2u, decoded.channels);
    EXPECT_EQ(16u, decoded.bits);
    // One second per channel; the samples vector holds twice as many values.
    EXPECT_EQ(44100u, decoded.totalSamples);
    EXPECT_TRUE(decoded.samples == wavSamples(wav)) << c.song;

    const std::map<std::string, std::string> comments = flacComments(flac);
    expectHeld(c.comments, comments, c.song + " (FLAC)");
    // For the tagged song 8 + 3 = 11, for the titled one 1 + 3 = 4. Together with expectHeld this
    // shows that no unexpected name was written.
    EXPECT_EQ(c.comments.size() + 3, comments.size()) << c.song;  // and ENCODER, REPLAYGAIN_*
    EXPECT_EQ(0u, comments.count("EMPTY"));
    // rfind from position 0 can match at the very start alone, so this is a test for a prefix.
    EXPECT_EQ(0u, comments.at("ENCODER").rfind("Ombrix ", 0)) << comments.at("ENCODER");
    EXPECT_EQ(1u, comments.count("REPLAYGAIN_TRACK_GAIN"));
    EXPECT_EQ(1u, comments.count("REPLAYGAIN_TRACK_PEAK"));
    std::map<std::string, std::string> info = c.info;
    // The WAV file names its encoder with the same string as the FLAC file, so the expected value
    // is taken from there. It also brings the expected count to 8 for the tagged song: S98BY has
    // no INFO counterpart.
    info["ISFT"] = comments.at("ENCODER");
    expectHeld(info, wavInfo(wav), c.song + " (WAV)");
    EXPECT_EQ(info.size(), wavInfo(wav).size()) << c.song;
  }
}

// The level may change the size but not one sample. The lowest, a middle and the highest accepted
// level are each compared with the same WAV render.
TEST(Flac, EveryCompressionLevelHoldsTheSameSamples) {
  ScratchFolder folder;
  const std::string song = writeSong(folder, "song.s98", toneSong("Tone", 150, false));
  render(song, folder.file("reference.wav"));
  const std::vector<int16_t> expected = wavSamples(folder.file("reference.wav"));
  std::vector<uintmax_t> sizes;
  for (const char* level : {"0", "5", "8"}) {
    const std::string flac = folder.file(std::string("level") + level + ".flac");
    render(song, flac, {"--flac-level", level});
    EXPECT_TRUE(decodeFlac(flac).samples == expected) << "level " << level;
    sizes.push_back(fs::file_size(flac));
  }
  // Level 8 may come out equal to level 0 but not larger.
  EXPECT_GE(sizes.front(), sizes.back());
  // Level 5 against half the WAV file, whose data alone takes 44,100 * 2 * 2 = 176,400 bytes.
  EXPECT_LT(sizes[1], fs::file_size(folder.file("reference.wav")) / 2);
}

// A pipe cannot be rewound to fill in the header at the end, so the length and the ReplayGain
// comments have to be known before the audio is sent. Comparing with the file output shows that
// both routes give the same values.
TEST(Flac, AStreamHoldsTheSameSamplesAndItsReplayGainMeasuredAhead) {
  ScratchFolder folder;
  const std::string song = writeSong(folder, "song.s98", toneSong("Tone", 150, false));
  render(song, folder.file("file.flac"));
  const std::string piped = folder.file("piped.flac");
  ASSERT_TRUE(
      runOmbrixIntoPipe({"render", song, "--seconds", "1", "--format", "flac", "-o", "-"}, piped));
  const DecodedFlac fromFile = decodeFlac(folder.file("file.flac")), fromPipe = decodeFlac(piped);
  EXPECT_TRUE(fromPipe.valid);
  EXPECT_EQ(44100u, fromPipe.totalSamples);  // announced ahead, as a WAV stream's sizes are
  EXPECT_TRUE(fromPipe.samples == fromFile.samples);
  const auto fileComments = flacComments(folder.file("file.flac"));
  const auto pipeComments = flacComments(piped);
  EXPECT_EQ(fileComments.at("REPLAYGAIN_TRACK_GAIN"), pipeComments.at("REPLAYGAIN_TRACK_GAIN"));
  EXPECT_EQ(fileComments.at("REPLAYGAIN_TRACK_PEAK"), pipeComments.at("REPLAYGAIN_TRACK_PEAK"));
}

TEST(Flac, KeepsTheRulesOfTheWavWriter) {
  ScratchFolder folder;
  const std::string song = writeSong(folder, "song.s98", toneSong("Tone", 300, true));
  writeFile(folder.file("old.flac"), {'o', 'l', 'd'});
  // The link's target is relative, so it resolves inside the scratch folder.
  fs::create_symlink("old.flac", folder.file("link.flac"));
  render(song, folder.file("link.flac"));  // the file it leads to is replaced, the link stays
  EXPECT_TRUE(fs::is_symlink(folder.file("link.flac")));
  EXPECT_TRUE(decodeFlac(folder.file("old.flac")).valid);

  // Here the output name leads to the song itself, so rendering would overwrite its own input; the
  // run must refuse, although the names differ.
  fs::create_symlink("song.s98", folder.file("input.flac"));
  const OmbrixResult input = runOmbrix({"render", song, "-o", folder.file("input.flac")});
  EXPECT_EQ(1, input.status);
  EXPECT_NE(std::string::npos, input.err.find("is one of the input files")) << input.err;

  // Up to an hour is asked for so that SIGTERM finds the render still under way. The folder
  // listing at the end shows that no long.flac stays behind.
  const OmbrixResult interrupted = runOmbrix(
      {"render", song, "--loops", "0", "--seconds", "3600", "-o", folder.file("long.flac")}, "", {},
      300, SIGTERM);
  EXPECT_EQ(1, interrupted.status);
  EXPECT_NE(std::string::npos, interrupted.err.find("interrupted (no FLAC file written)"))
      << interrupted.err;

  // A file size limit below the file's size stops it as a full disk would.
  writeFile(folder.file("full.flac"), {'o', 'l', 'd'});
  // Called while the old limit still holds, so that nothing it may write is cut off at 16384
  // bytes.
  moduleFolder();
  struct rlimit saved;
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
  struct rlimit limited = saved;
  // Child processes inherit the limit. Lowering the soft value alone lets this process raise it
  // again afterwards without privileges.
  limited.rlim_cur = 16384;
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
  const OmbrixResult full =
      runOmbrix({"render", song, "--seconds", "20", "-o", folder.file("full.flac")});
  // Restored before the checks, so that a failing one cannot leave the limit in force for later
  // tests.
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &saved));
  EXPECT_EQ(1, full.status);
  EXPECT_NE(std::string::npos, full.err.find("File too large")) << full.err;
  EXPECT_EQ((std::vector<unsigned char>{'o', 'l', 'd'}), readFile(folder.file("full.flac")));
  // The complete listing: neither a partial file from the two failed runs nor a temporary one
  // remains.
  EXPECT_EQ(
      (std::vector<std::string>{"full.flac", "input.flac", "link.flac", "old.flac", "song.s98"}),
      folder.entries());
}

// With several songs -o names a folder, so the format comes from --format and gives the files
// their extension. With a single output file the extension decides, and a --format that
// contradicts it is a usage error.
TEST(Flac, FormatNamedByTheExtensionOrByFormat) {
  ScratchFolder songs, out;
  const std::string first = writeSong(songs, "first.s98", toneSong("A", 10, false));
  const std::string second = writeSong(songs, "second.s98", toneSong("B", 20, false));
  const OmbrixResult folder =
      runOmbrix({"render", first, second, "--format", "flac", "-o", out.path().string()});
  ASSERT_EQ(0, folder.status) << folder.err;
  EXPECT_EQ((std::vector<std::string>{"first.flac", "second.flac"}), out.entries());
  // 20 ticks of 10 ms are 0.2 s, or 8820 frames at 44,100 Hz; the division by 2 turns interleaved
  // values into frames.
  EXPECT_EQ(8820u, decodeFlac(out.file("second.flac")).samples.size() / 2);

  // Usage errors end with status 2, where a failed render gives 1. The x.FLAC case shows that the
  // extension is recognised in capitals too.
  const struct {
    std::vector<std::string> args;
    const char* says;
  } mistakes[] = {
      {{"-o", "x.wav", "--format", "flac"}, "-o x.wav names a WAV file, not FLAC"},
      {{"-o", "x.FLAC", "--format", "wav"}, "-o x.FLAC names a FLAC file, not WAV"},
      {{"--format", "ogg"}, "--format needs wav or flac"},
      {{"-o", "x.flac", "--flac-level", "9"}, "--flac-level needs a compression level from 0 to 8"},
      {{"-o", "x.wav", "--flac-level", "3"}, "--flac-level belongs to FLAC output"},
  };
  for (const auto& mistake : mistakes) {
    std::vector<std::string> args = {"render", first};
    args.insert(args.end(), mistake.args.begin(), mistake.args.end());
    const OmbrixResult result = runOmbrix(args);
    EXPECT_EQ(2, result.status) << mistake.says;
    EXPECT_NE(std::string::npos, result.err.find(mistake.says)) << result.err;
  }
}

}  // namespace
