// The song's tags named for FLAC and WAV files.
#include "player/output_tags.h"

#include "player/text.h"

namespace player {

const char kEncoderName[] = "Ombrix " OMBRIX_VERSION;

namespace {

struct KnownTag {
  const char* s98Name;  // upper-cased
  const char* vorbisName;
  const char* infoId;
};

// The S98 tags that players know by other names, and the INFO chunk's ids for them.
const KnownTag kKnownTags[] = {
    {"TITLE", "TITLE", "INAM"},         {"ARTIST", "ARTIST", "IART"},
    {"GAME", "ALBUM", "IPRD"},          {"YEAR", "DATE", "ICRD"},
    {"GENRE", "GENRE", "IGNR"},         {"COMMENT", "COMMENT", "ICMT"},
    {"COPYRIGHT", "COPYRIGHT", "ICOP"},
};

// The tag's name upper-cased, or empty when it cannot be a comment's field name, which is
// printable ASCII other than '='.
std::string fieldName(const std::string& s98Name) {
  std::string upper;
  for (char c : s98Name) {
    if (c < 0x20 || c > 0x7D || c == '=') return "";
    upper += c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
  }
  return upper;
}

// UTF-8 text cut to at most `most` bytes, at the start of a character.
std::string cutAtCharacter(const std::string& text, size_t most) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t length = utf8CharacterLength(text, end);
    if (length == 0 || end + length > most) break;
    end += length;
  }
  return text.substr(0, end);
}

void addTag(OutputTags& tags, const std::string& s98Name, const std::string& value) {
  std::string name = fieldName(s98Name);
  if (name.empty() || value.empty() || tags.size() >= kMostOutputTags) return;
  const char* infoId = nullptr;
  for (const KnownTag& known : kKnownTags) {
    if (name == known.s98Name) {
      name = known.vorbisName;
      infoId = known.infoId;
    }
  }
  tags.push_back({name, infoId, cutAtCharacter(value, kLongestOutputTagValue)});
}

}  // namespace

OutputTags outputTagsOf(const SongFileFacts& facts) {
  OutputTags tags;
  if (!facts.storedTitle.empty()) addTag(tags, "title", facts.storedTitle);
  for (const auto& tag : facts.tags) addTag(tags, tag.first, tag.second);
  return tags;
}

}  // namespace player
