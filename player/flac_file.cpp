// Writing of a render's FLAC file through libFLAC's stream encoder, whose bytes go through the
// render's OutputFile.
#include "player/flac_file.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>

#include <cstdio>
#include <vector>

#include "player/text.h"
#include "dsp/output_rate.h"

namespace player {

namespace {

// Encodes 16-bit stereo samples to FLAC and adds the song's tags and ReplayGain figures. One
// object serves one output: open builds the metadata blocks and the encoder, append feeds it
// samples, and finish flushes it. The encoder's bytes come back through static callbacks into the
// output that open opened, so that must stay open until the encoder has finished. ReplayGain
// comments go in ahead when the loudness is already known; otherwise finish edits them into the
// closed temporary file, using up padding.
constexpr unsigned kChannels = 2;
constexpr unsigned kBitsPerSample = 16;
constexpr unsigned kPaddingBytes = 8192;
// A seek point every 10 s, as the reference encoder places them.
constexpr unsigned kSeekPointFrames = 10 * dsp::kOutputRateHz;

// Because copy is false, the comment block takes over the entry's memory once it is appended. The
// callers here ignore the result, so a tag libFLAC refuses is left out and the file is still
// written.
bool appendComment(FLAC__StreamMetadata* comments, const char* name, const std::string& value) {
  FLAC__StreamMetadata_VorbisComment_Entry entry;
  return FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, name,
                                                                        value.c_str()) &&
         FLAC__metadata_object_vorbiscomment_append_comment(comments, entry, false);
}

// The ReplayGain 2.0 track comments: the gain to -18 LUFS and the sample peak. Silence has no
// gain that would bring it there, and gets none.
void appendReplayGain(FLAC__StreamMetadata* comments, const Loudness& loudness) {
  if (isSilence(loudness)) return;
  char gain[32], peak[32];
  std::snprintf(gain, sizeof gain, "%s dB", signedHundredths(replayGainDb(loudness)).c_str());
  std::snprintf(peak, sizeof peak, "%.6f", loudness.samplePeak);
  appendComment(comments, "REPLAYGAIN_TRACK_GAIN", gain);
  appendComment(comments, "REPLAYGAIN_TRACK_PEAK", peak);
}

// Adds the ReplayGain comments to the complete FLAC file at path, in the room its padding
// leaves: the file is edited in place, never copied.
bool addReplayGain(const std::string& path, const Loudness& loudness, std::string& error) {
  FLAC__Metadata_Chain* chain = FLAC__metadata_chain_new();
  FLAC__Metadata_Iterator* blocks = FLAC__metadata_iterator_new();
  bool added =
      chain != nullptr && blocks != nullptr && FLAC__metadata_chain_read(chain, path.c_str());
  if (added) {
    FLAC__metadata_iterator_init(blocks, chain);
    // Stops at the comment block or, when there is none, at the last block, so the type has to be
    // checked again below before anything is appended.
    while (FLAC__metadata_iterator_get_block_type(blocks) != FLAC__METADATA_TYPE_VORBIS_COMMENT &&
           FLAC__metadata_iterator_next(blocks)) {
    }
    // This points into the chain, which keeps ownership: the block must not be deleted here, and
    // edits to it reach the file only through the chain's write.
    FLAC__StreamMetadata* comments = FLAC__metadata_iterator_get_block(blocks);
    added = comments->type == FLAC__METADATA_TYPE_VORBIS_COMMENT;
    if (added) appendReplayGain(comments, loudness);
    // The check must come after the comments are added, since it weighs the new size against the
    // padding. With a gain and a peak text of 8 characters each, an entry takes 4 + 22 + 8 = 34
    // bytes, so two shrink the padding from 8192 to 8124 bytes.
    added = added && !FLAC__metadata_chain_check_if_tempfile_needed(chain, true) &&
            FLAC__metadata_chain_write(chain, true, false);
  }
  if (!added) {
    error = std::string("cannot add the ReplayGain comments to ") + path + " (" +
            (chain != nullptr ? FLAC__Metadata_ChainStatusString[FLAC__metadata_chain_status(chain)]
                              : "out of memory") +
            ")";
  }
  if (blocks != nullptr) FLAC__metadata_iterator_delete(blocks);
  if (chain != nullptr) FLAC__metadata_chain_delete(chain);
  return added;
}

class FlacFile : public AudioFile {
 public:
  ~FlacFile() override {
    // Deleting an encoder that was not finished finishes it: its last bytes must go nowhere.
    out_.abandon();
    if (encoder_ != nullptr) FLAC__stream_encoder_delete(encoder_);
    // The encoder holds pointers to these blocks and may still use them while finishing, so they
    // are freed only after it is deleted.
    for (FLAC__StreamMetadata* block : metadata_) FLAC__metadata_object_delete(block);
  }

  bool open(const std::string& path, const AudioFileRequest& request, bool (*giveUp)(),
            std::string& error) override {
    // makeMetadata and makeEncoder read the stored request, and makeMetadata asks the output
    // whether it is a stream, so both must be in place before the two are called.
    request_ = request;
    frames_ = 0;
    if (!out_.open(path, giveUp, error)) return false;
    if (!makeMetadata() || !makeEncoder()) {
      error = "libFLAC cannot set up the encoder";
      out_.abandon();
      return false;
    }
    const bool stream = out_.isStream();
    // The FLAC marker and the metadata blocks are written during this call, so every setting has
    // to be made before it. Without the seek callback the encoder cannot go back to correct its
    // header or fill in a seek table, which is why a stream gets neither that callback nor a
    // table.
    const FLAC__StreamEncoderInitStatus status =
        FLAC__stream_encoder_init_stream(encoder_, writeBytes, stream ? nullptr : seekTo,
                                         stream ? nullptr : tellPosition, nullptr, this);
    if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
      error = std::string("libFLAC: ") + FLAC__StreamEncoderInitStatusString[status];
      out_.abandon();
      return false;
    }
    return true;
  }

  bool append(const int16_t* samples, size_t frames) override {
    // One value per channel and frame: 1000 frames give 2000 samples here, while libFLAC is told
    // 1000, as it counts samples per channel.
    wide_.assign(samples, samples + frames * kChannels);
    if (!FLAC__stream_encoder_process_interleaved(encoder_, wide_.data(), unsigned(frames))) {
      noteEncoderFailure();
      return false;
    }
    frames_ += int64_t(frames);
    return true;
  }

  bool finish(const Loudness* measured, std::string& error) override {
    // Writes the last, partly filled block and, where seeking is possible, goes back to the header
    // and seek table, so the output cannot be closed earlier.
    if (!FLAC__stream_encoder_finish(encoder_)) noteEncoderFailure();
    if (out_.isStream() || measured == nullptr || request_.loudnessAhead) return complete(error);
    // The metadata chain opens the file by its path, so all bytes must have left this writer
    // first. The edit is made on the temporary file, before complete is called.
    if (!out_.close()) return complete(error);
    if (!addReplayGain(out_.temporaryPath(), *measured, error)) {
      out_.abandon();
      return false;
    }
    return complete(error);
  }

 private:
  static FLAC__StreamEncoderWriteStatus writeBytes(const FLAC__StreamEncoder*,
                                                   const FLAC__byte bytes[], size_t count, uint32_t,
                                                   uint32_t, void* self) {
    // A fatal status makes the encoder call in progress fail, which is how a failed write reaches
    // append or finish.
    return static_cast<FlacFile*>(self)->out_.write(bytes, count)
               ? FLAC__STREAM_ENCODER_WRITE_STATUS_OK
               : FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
  }
  static FLAC__StreamEncoderSeekStatus seekTo(const FLAC__StreamEncoder*, FLAC__uint64 offset,
                                              void* self) {
    return static_cast<FlacFile*>(self)->out_.seek(int64_t(offset))
               ? FLAC__STREAM_ENCODER_SEEK_STATUS_OK
               : FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
  }
  static FLAC__StreamEncoderTellStatus tellPosition(const FLAC__StreamEncoder*,
                                                    FLAC__uint64* offset, void* self) {
    *offset = FLAC__uint64(static_cast<FlacFile*>(self)->out_.position());
    return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
  }

  // The comments, then for a file a seek table, then the padding.
  bool makeMetadata() {
    FLAC__StreamMetadata* comments = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
    if (comments == nullptr) return false;
    // Each block is stored as soon as it exists, so the destructor frees it even if a later step
    // returns false.
    metadata_.push_back(comments);
    for (const OutputTag& tag : request_.tags) appendComment(comments, tag.name.c_str(), tag.value);
    appendComment(comments, "ENCODER", kEncoderName);
    if (request_.loudnessAhead) appendReplayGain(comments, request_.loudness);
    if (!out_.isStream() && request_.frames > 0) {
      FLAC__StreamMetadata* seekTable = FLAC__metadata_object_new(FLAC__METADATA_TYPE_SEEKTABLE);
      if (seekTable == nullptr) return false;
      metadata_.push_back(seekTable);
      // These are placeholders whose offsets the encoder fills in as it writes. For 25 s, 1102500
      // frames at a spacing of 441000, they stand at frames 0, 441000 and 882000.
      if (!FLAC__metadata_object_seektable_template_append_spaced_points_by_samples(
              seekTable, kSeekPointFrames, FLAC__uint64(request_.frames)) ||
          !FLAC__metadata_object_seektable_template_sort(seekTable, true))
        return false;
    }
    FLAC__StreamMetadata* padding = FLAC__metadata_object_new(FLAC__METADATA_TYPE_PADDING);
    if (padding == nullptr) return false;
    padding->length = kPaddingBytes;
    // The padding has to stay the last block: libFLAC takes room for grown comments only from
    // padding at the end of the metadata.
    metadata_.push_back(padding);
    return true;
  }

  bool makeEncoder() {
    encoder_ = FLAC__stream_encoder_new();
    return encoder_ != nullptr && FLAC__stream_encoder_set_channels(encoder_, kChannels) &&
           FLAC__stream_encoder_set_bits_per_sample(encoder_, kBitsPerSample) &&
           FLAC__stream_encoder_set_sample_rate(encoder_, dsp::kOutputRateHz) &&
           FLAC__stream_encoder_set_compression_level(encoder_, unsigned(request_.flacLevel)) &&
           FLAC__stream_encoder_set_total_samples_estimate(encoder_, FLAC__uint64(request_.frames)) &&
           FLAC__stream_encoder_set_metadata(encoder_, metadata_.data(),
                                             unsigned(metadata_.size()));
  }

  // A failed write is named by the output file; any other failure by the encoder's state.
  void noteEncoderFailure() {
    const FLAC__StreamEncoderState state = FLAC__stream_encoder_get_state(encoder_);
    out_.fail(std::string("libFLAC: ") + FLAC__StreamEncoderStateString[state]);
  }

  FLAC__StreamEncoder* encoder_ = nullptr;
  // Owned here, and kept until the encoder is gone.
  std::vector<FLAC__StreamMetadata*> metadata_;
  std::vector<FLAC__int32> wide_;  // an append's samples as libFLAC takes them
};

}  // namespace

std::unique_ptr<AudioFile> makeFlacFile() { return std::make_unique<FlacFile>(); }

}  // namespace player
