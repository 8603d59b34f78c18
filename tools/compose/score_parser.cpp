// The score's text form: one statement a line, a word that begins with '#' starts a
// comment. Settings are key=value words; sections hold one or more step lines per channel;
// the arrangement lists sections in playing order, with the word "loop" before the section
// where the loop begins.
#include "score_parser.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <utility>
#include <vector>

namespace compose {

namespace {

// Builds a Score in one pass over the text and stops at the first error. parseLine directs each
// line by the state in Parser: to the open patch until its four operators are read, to the open
// section until its end, otherwise to the function statementFor finds. Names are looked up as they
// are met, so patches, samples and sections must stand before the lines that use them, and the
// grid and SSG modes before the step lines they govern. finishScore checks what only the whole
// text can show. Failures travel up as false, with the message in the caller's string.
const char* const kDrumNames[kDrums] = {"bd", "sd", "top", "hh", "tom", "rim"};
// A letter's place here is its key-on bit, from b at bit 0 to r at bit 5, so the order cannot
// change freely.
const char kDrumLetters[kDrums + 1] = "bsthor";  // BD SD TOP HH TOM RIM on the rhythm line

// The state carried from line to line. An unfinished patch (patchOps below 4) and an open section
// never exist together, because while either lasts parseLine accepts no other statement.
struct Parser {
  Score* score = nullptr;
  std::string* error = nullptr;
  int line = 0;
  Section* section = nullptr;  // the section whose step lines are being read, if any
  FmPatch* patch = nullptr;    // the patch whose operator lines are being read
  int patchOps = 4;            // operator lines read for `patch`; 4 once it is whole
  std::string patchName;
  bool arranged = false;

  // Returns false so that a caller can report and give up in one statement, return p->fail(...).
  bool fail(const std::string& message) {
    *error = "line " + std::to_string(line) + ": " + message;
    return false;
  }
};

// Splits at white space, which takes in the '\r' of a CRLF line. No word is ever empty, and
// callers rely on that when they look at word[0].
std::vector<std::string> splitWords(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A comment runs from a '#' that begins a word ("f#4" is a note) to the end of the line.
std::string withoutComment(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1]))))
      return line.substr(0, i);
  return line;
}

// Succeeds only if strtol consumes the whole text: "12" passes, "12x" does not. A number too large
// for long comes back as the limit of long, which the callers' range checks then refuse.
bool parseInteger(const std::string& text, long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtol(text.c_str(), &end, 10);
  return *end == '\0';
}

// The key=value words of a statement, after its leading words.
class Settings {
 public:
  // `what` names the statement in messages. read has to run before the other methods, since they
  // only look up the pairs it stored.
  Settings(Parser* parser, const std::string& what) : parser_(parser), what_(what) {}

  // Refuses words without a key or '=', keys not in `allowed`, and a key given twice. Values are
  // not judged here: "vol=" is stored and fails later, when number finds no digits.
  bool read(const std::vector<std::string>& words, size_t first,
            std::initializer_list<const char*> allowed) {
    for (size_t i = first; i < words.size(); ++i) {
      size_t equals = words[i].find('=');
      if (equals == std::string::npos || equals == 0)
        return parser_->fail("expected key=value for " + what_ + ", got '" + words[i] + "'");
      std::string key = words[i].substr(0, equals);
      bool known = false;
      for (const char* name : allowed) known = known || key == name;
      if (!known) return parser_->fail("unknown setting '" + key + "' for " + what_);
      if (values_.count(key)) return parser_->fail("'" + key + "' given twice for " + what_);
      values_[key] = words[i].substr(equals + 1);
    }
    return true;
  }

  bool has(const char* key) const { return values_.count(key) != 0; }

  // Leaves `out` unchanged when the key is absent.
  bool number(const char* key, int low, int high, int* out) {
    auto found = values_.find(key);
    if (found == values_.end()) return true;
    long value = 0;
    if (!parseInteger(found->second, &value) || value < low || value > high)
      return parser_->fail(std::string(key) + " for " + what_ + " must be a number from " +
                           std::to_string(low) + " to " + std::to_string(high) + ", got '" +
                           found->second + "'");
    *out = static_cast<int>(value);
    return true;
  }

  // Tests only that the key was given; its value is checked by whichever method reads it.
  bool required(const char* key) {
    if (has(key)) return true;
    return parser_->fail(what_ + " needs " + key + "=");
  }

  // Leaves `out` at its default when pan= is absent, as number does.
  bool pan(Pan* out) {
    auto found = values_.find("pan");
    if (found == values_.end()) return true;
    if (found->second == "C") *out = Pan::Center;
    else if (found->second == "L") *out = Pan::Left;
    else if (found->second == "R") *out = Pan::Right;
    else return parser_->fail("pan for " + what_ + " must be L, C or R, got '" + found->second + "'");
    return true;
  }

  // An absent key and a key with nothing after '=' give the same result; has tells them apart.
  std::string text(const char* key) const {
    auto found = values_.find(key);
    return found == values_.end() ? std::string() : found->second;
  }

 private:
  Parser* parser_;
  std::string what_;
  std::map<std::string, std::string> values_;
};

// A name starts with a letter and goes on with letters, digits, '_' or '-'. That keeps the marks
// of step lines, such as '@', '*' and '(', out of patch names.
bool isName(const std::string& word) {
  if (word.empty()) return false;
  for (char c : word)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  return std::isalpha(static_cast<unsigned char>(word[0])) != 0;
}

// Gives -1 for a word that is no channel. The ids index the score's arrays and a section's lines,
// so this table has to agree with ChannelId and with the order in channelName.
int channelId(const std::string& word) {
  static const std::pair<const char*, int> kNames[] = {
      {"fm1", kFm1},      {"fm2", kFm1 + 1},  {"fm3", kFm1 + 2}, {"fm4", kFm1 + 3},
      {"fm5", kFm1 + 4},  {"fm6", kFm1 + 5},  {"ssg1", kSsg1},   {"ssg2", kSsg1 + 1},
      {"ssg3", kSsg1 + 2}, {"rhythm", kRhythm}, {"adpcm", kAdpcm}};
  for (const auto& entry : kNames)
    if (word == entry.first) return entry.second;
  return -1;
}

int drumIndex(const std::string& word) {
  for (int i = 0; i < kDrums; ++i)
    if (word == kDrumNames[i]) return i;
  return -1;
}

bool parseOperator(Parser* p, const std::vector<std::string>& words, FmOperator* op) {
  Settings s(p, words[0]);
  if (!s.read(words, 1, {"ar", "dr", "sr", "rr", "sl", "tl", "ks", "mul", "dt", "am", "ssgeg"}))
    return false;
  // The chain stops at the first bad value, so that value's message is the one kept. Fields that
  // are not given keep the defaults of FmOperator.
  return s.number("ar", 0, 31, &op->ar) && s.number("dr", 0, 31, &op->dr) &&
         s.number("sr", 0, 31, &op->sr) && s.number("rr", 0, 15, &op->rr) &&
         s.number("sl", 0, 15, &op->sl) && s.number("tl", 0, 127, &op->tl) &&
         s.number("ks", 0, 3, &op->ks) && s.number("mul", 0, 15, &op->mul) &&
         s.number("dt", 0, 7, &op->dt) && s.number("am", 0, 1, &op->am) &&
         s.number("ssgeg", 0, 15, &op->ssgeg);
}

// Splits "word*N" into the word and its count; the count is 1 without a suffix.
bool splitRepeat(Parser* p, const std::string& word, std::string* base, int* count) {
  // Without a star this is npos, and substr(0, npos) yields the whole word as the base.
  size_t star = word.rfind('*');
  *base = word.substr(0, star);
  *count = 1;
  if (star == std::string::npos) return true;
  long value = 0;
  if (!parseInteger(word.substr(star + 1), &value) || value < 1 || value > 4096 || base->empty())
    return p->fail("'" + word + "': a repeat is written word*N with N from 1 to 4096");
  *count = static_cast<int>(value);
  return true;
}

// Writes out the shorthands of a step line: "(w1 w2 ...)*N" plays the group N times; "note*N"
// is the note held for N steps, "x*N" the same for a noise hit, ".*N" and "-*N" are N rests or
// holds.
bool expandWords(Parser* p, const std::vector<std::string>& words, std::vector<std::string>* out) {
  // The channel word is copied to the front because parseSteps starts at index 1 in the expanded
  // list as well.
  out->assign(1, words[0]);
  for (size_t i = 1; i < words.size(); ++i) {
    if (words[i][0] == '(') {
      std::vector<std::string> group;
      std::string word = words[i].substr(1);
      size_t close;
      // A group may span several words. Each word without ')' becomes a member and moves i on, so
      // the outer loop resumes after the word that closes the group: "(c4 d4)*2" ends as c4 d4 c4
      // d4.
      while ((close = word.find(')')) == std::string::npos) {
        if (!word.empty()) group.push_back(word);
        if (++i == words.size()) return p->fail("a group '(' has no closing ')'");
        word = words[i];
      }
      if (close > 0) group.push_back(word.substr(0, close));
      std::string base;
      int count = 1;
      // "()" stands in for the group, because splitRepeat refuses a repeat with an empty base.
      // Stray text after the parenthesis makes the base longer, as in "()x", and the next check
      // catches it.
      if (!splitRepeat(p, "()" + word.substr(close + 1), &base, &count)) return false;
      if (base != "()") return p->fail("after ')' only a repeat *N may follow");
      if (group.empty()) return p->fail("an empty group '()'");
      for (int k = 0; k < count; ++k)
        for (const std::string& member : group) {
          // The count is at least 1, so this check also runs for a group without a repeat.
          if (member.find_first_of("()") != std::string::npos) return p->fail("groups do not nest");
          out->push_back(member);
        }
      continue;
    }
    std::string base;
    int count = 1;
    if (!splitRepeat(p, words[i], &base, &count)) return false;
    if (count > 1 && (base == "|" || base[0] == '@'))
      return p->fail("'" + words[i] + "': bar marks and patch changes do not repeat");
    out->push_back(base);
    // "c4*3" becomes c4 - -, while ".*3" becomes three rests. On the rhythm line "b*3" also
    // becomes b - -, and parseStep refuses the holds there; a drum struck three times is written
    // "(b)*3".
    const std::string filler = (base == "." || base == "-") ? base : "-";
    for (int k = 1; k < count; ++k) out->push_back(filler);
  }
  return true;
}

// One step word of a channel: a rest, a hold, drum letters, a noise hit or a note.
bool parseStep(Parser* p, int channel, bool noiseOnly, const std::string& word, Step* step) {
  if (word == ".") {
    step->kind = Step::Rest;
  } else if (word == "-" && channel != kRhythm) {
    step->kind = Step::Hold;
  } else if (channel == kRhythm) {
    step->kind = Step::Hit;
    for (char c : word) {
      // strchr would match a zero character with the terminator of kDrumLetters, so that case is
      // sorted out first.
      const char* letter = c ? std::strchr(kDrumLetters, c) : nullptr;
      if (!letter)
        return p->fail("rhythm steps are '.' or drum letters b s t h o r, got '" + word + "'");
      // "bh" sets bits 0 and 3, giving 1 | 8 = 9.
      uint8_t bit = static_cast<uint8_t>(1u << (letter - kDrumLetters));
      if (step->drums & bit)
        return p->fail("drum '" + std::string(1, c) + "' twice in '" + word + "'");
      step->drums |= bit;
    }
  } else if (noiseOnly) {
    if (word != "x")
      return p->fail(std::string(channelName(channel)) +
                     " plays noise only: its steps are x, - or ., got '" + word + "'");
    step->kind = Step::Hit;
  } else {
    step->note = parseNoteName(word);
    if (step->note < 0) return p->fail("'" + word + "' is not a note, '-', '.' or '|'");
    step->kind = Step::Note;
  }
  return true;
}

// Step words of one channel line, appended to `steps`. Bar marks '|' check the bar length.
bool parseSteps(Parser* p, int channel, const std::vector<std::string>& lineWords,
                std::vector<Step>* steps) {
  std::vector<std::string> words;
  if (!expandWords(p, lineWords, &words)) return false;
  const bool fm = channel < kSsg1;
  const bool ssg = channel >= kSsg1 && channel < kRhythm;
  // Only a voice in pure noise mode takes "x" steps; in the other modes, "both" included, the
  // steps are note names.
  const bool noiseOnly = ssg && p->score->ssg[channel - kSsg1].mode == SsgMode::Noise;
  std::string pendingPatch;
  int inBar = 0, bar = 1;
  bool barred = false;
  // A bar with no steps passes, so a line may begin with '|'. Any other bar must hold exactly
  // stepsPerBar steps. The count starts afresh on each line, so a line with bar marks has to
  // contain whole bars.
  auto closeBar = [&]() {
    if (inBar != 0 && inBar != p->score->stepsPerBar)
      return p->fail("bar " + std::to_string(bar) + " of " + channelName(channel) + " has " +
                     std::to_string(inBar) + " steps, expected " +
                     std::to_string(p->score->stepsPerBar));
    if (inBar != 0) ++bar;
    inBar = 0;
    return true;
  };
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "|") {
      barred = true;
      if (!closeBar()) return false;
      continue;
    }
    if (word[0] == '@') {
      if (!fm) return p->fail("patch changes ('" + word + "') are for FM channels only");
      // The name waits here until the next step takes it, even across a bar mark. Of two changes
      // in a row, the later one wins.
      pendingPatch = word.substr(1);
      if (!p->score->patches.count(pendingPatch))
        return p->fail("unknown patch '" + pendingPatch + "'");
      continue;
    }
    Step step;
    if (!parseStep(p, channel, noiseOnly, word, &step)) return false;
    if (!pendingPatch.empty()) {
      step.patch = pendingPatch;
      pendingPatch.clear();
    }
    steps->push_back(step);
    ++inBar;
  }
  if (!pendingPatch.empty()) return p->fail("patch change '@" + pendingPatch + "' has no step after it");
  // The steps after the last mark are checked as if another mark followed. A line without marks
  // may have any length, subject only to finishSection.
  if (barred && !closeBar()) return false;
  return true;
}

// The first channel that has steps sets the section's length, and every other channel with steps
// must match it. Channels without a line are left empty, but at least one needs steps.
bool finishSection(Parser* p, Section* section) {
  for (int id = 0; id < kChannelCount; ++id) {
    int length = static_cast<int>(section->lines[id].size());
    if (length == 0) continue;
    if (section->length == 0) section->length = length;
    if (length != section->length)
      return p->fail("section '" + section->name + "': " + channelName(id) + " has " +
                     std::to_string(length) + " steps, other channels have " +
                     std::to_string(section->length));
  }
  if (section->length == 0) return p->fail("section '" + section->name + "' is empty");
  return true;
}

// The statements outside sections, each given the line's words and its text without the
// comment. Each fails with the line's message, or fills in its part of the score.
using Words = std::vector<std::string>;

bool parseTitle(Parser* p, const Words&, const std::string& lineText) {
  // The keyword is the line's first word, so the first match is the keyword itself even if the
  // title contains "title" again. The raw text is used, not the words, so that spaces inside the
  // title survive.
  size_t start = lineText.find("title") + 5;
  std::string title = lineText.substr(start);
  title.erase(0, title.find_first_not_of(" \t"));
  // If nothing but blanks is left, find_last_not_of gives npos, npos + 1 wraps to 0 and the whole
  // string is erased, which the check for an empty title then reports.
  title.erase(title.find_last_not_of(" \t\r") + 1);
  for (char c : title)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
      return p->fail("the title holds printable ASCII only");
  if (title.empty()) return p->fail("the title is empty");
  p->score->title = title;
  return true;
}

bool parseTempo(Parser* p, const Words& words, const std::string&) {
  long bpm = 0;
  if (words.size() != 2 || !parseInteger(words[1], &bpm) || bpm < 10 || bpm > 600)
    return p->fail("tempo takes one number of beats a minute, 10 to 600");
  p->score->tempo = static_cast<int>(bpm);
  return true;
}

bool parseGrid(Parser* p, const Words& words, const std::string&) {
  Settings s(p, "grid");
  return s.read(words, 1, {"beat", "bar"}) && s.number("beat", 1, 16, &p->score->stepsPerBeat) &&
         s.number("bar", 1, 64, &p->score->stepsPerBar);
}

bool parseLfo(Parser* p, const Words& words, const std::string&) {
  Settings s(p, "lfo");
  return s.read(words, 1, {"rate"}) && s.required("rate") &&
         s.number("rate", 0, 7, &p->score->lfoRate);
}

// The patch line; its four operator lines follow (parseOperatorLine).
bool parsePatch(Parser* p, const Words& words, const std::string&) {
  if (words.size() < 2 || !isName(words[1])) return p->fail("patch needs a name");
  p->patchName = words[1];
  if (p->score->patches.count(p->patchName))
    return p->fail("patch '" + p->patchName + "' defined twice");
  // Elements of a std::map stay where they are, so p->patch remains valid while the operator lines
  // are read.
  FmPatch* patch = p->patch = &p->score->patches[p->patchName];
  Settings s(p, "patch " + p->patchName);
  if (!s.read(words, 2, {"alg", "fb", "ams", "pms"}) || !s.required("alg") ||
      !s.number("alg", 0, 7, &patch->alg) || !s.number("fb", 0, 7, &patch->fb) ||
      !s.number("ams", 0, 3, &patch->ams) || !s.number("pms", 0, 7, &patch->pms))
    return false;
  // Opens the patch: from here parseLine sends the next four lines that hold words to
  // parseOperatorLine.
  p->patchOps = 0;
  return true;
}

bool parseRhythmTotal(Parser* p, const Words& words, const std::string&) {
  Settings s(p, "rhythm");
  return s.read(words, 1, {"total"}) && s.number("total", 0, 63, &p->score->rhythm.total);
}

bool parseDrum(Parser* p, const Words& words, const std::string&) {
  // drumIndex cannot give -1 here, because statementFor picks this function only for a drum's
  // name.
  DrumSetup& drum = p->score->rhythm.drums[drumIndex(words[0])];
  Settings s(p, words[0]);
  return s.read(words, 1, {"level", "pan"}) && s.number("level", 0, 31, &drum.level) &&
         s.pan(&drum.pan);
}

bool parseSample(Parser* p, const Words& words, const std::string&) {
  if (words.size() < 2 || !isName(words[1])) return p->fail("sample needs a name");
  if (p->score->samples.count(words[1])) return p->fail("sample '" + words[1] + "' defined twice");
  SampleDef& sample = p->score->samples[words[1]];
  Settings s(p, "sample " + words[1]);
  if (!s.read(words, 2, {"rate", "note", "ms", "bright"}) ||
      !s.number("rate", 2000, 55000, &sample.rate) || !s.number("ms", 10, 8000, &sample.lengthMs) ||
      !s.number("bright", 0, 8, &sample.bright))
    return false;
  // The pitch is given as a note name such as c4, not as a number, so number cannot read it.
  // Without note= the default 60 stands, which is c4.
  if (s.has("note")) {
    sample.note = parseNoteName(s.text("note"));
    if (sample.note < 0) return p->fail("note for sample " + words[1] + " is not a note name");
  }
  return true;
}

bool parseAdpcm(Parser* p, const Words& words, const std::string&) {
  AdpcmSetup& adpcm = p->score->adpcm;
  Settings s(p, "adpcm");
  if (!s.read(words, 1, {"sample", "level", "pan"}) || !s.required("sample") ||
      !s.number("level", 0, 255, &adpcm.level) || !s.pan(&adpcm.pan))
    return false;
  adpcm.sample = s.text("sample");
  if (!p->score->samples.count(adpcm.sample))
    return p->fail("unknown sample '" + adpcm.sample + "'");
  return true;
}

// The section line; its step lines follow, up to "end" (parseSectionLine).
bool parseSectionStart(Parser* p, const Words& words, const std::string&) {
  if (words.size() != 2 || !isName(words[1])) return p->fail("section needs one name");
  for (const Section& other : p->score->sections)
    if (other.name == words[1]) return p->fail("section '" + words[1] + "' defined twice");
  p->score->sections.emplace_back();
  // A pointer into a vector, valid because no section can be added before this one's "end" clears
  // it.
  p->section = &p->score->sections.back();
  p->section->name = words[1];
  return true;
}

bool parseArrangement(Parser* p, const Words& words, const std::string&) {
  Score* score = p->score;
  if (p->arranged) return p->fail("only one arrangement");
  p->arranged = true;
  for (size_t i = 1; i < words.size(); ++i) {
    if (words[i] == "loop") {
      if (score->loopEntry >= 0) return p->fail("the arrangement has one loop point");
      // The loop entry is the index the next section will get: "arrange intro loop verse" sets 1,
      // since intro holds index 0.
      score->loopEntry = static_cast<int>(score->arrangement.size());
      continue;
    }
    int found = -1;
    for (size_t k = 0; k < score->sections.size(); ++k)
      if (score->sections[k].name == words[i]) found = static_cast<int>(k);
    if (found < 0) return p->fail("unknown section '" + words[i] + "'");
    score->arrangement.push_back(found);
  }
  // Equality means that no section followed "loop", so the index would point past the end. Without
  // a loop the entry is -1 and never equals a size.
  if (score->loopEntry == static_cast<int>(score->arrangement.size()))
    return p->fail("'loop' must come before a section");
  return true;
}

bool parseFmChannel(Parser* p, const Words& words, const std::string&) {
  FmChannelSetup& channel = p->score->fm[channelId(words[0])];
  Settings s(p, words[0]);
  if (!s.read(words, 1, {"patch", "vol", "pan"}) || !s.required("patch") ||
      !s.number("vol", 0, 127, &channel.vol) || !s.pan(&channel.pan))
    return false;
  channel.patch = s.text("patch");
  if (!p->score->patches.count(channel.patch))
    return p->fail("unknown patch '" + channel.patch + "'");
  return true;
}

bool parseSsgVoice(Parser* p, const Words& words, const std::string&) {
  const std::string& head = words[0];
  // channelId gives 6 to 8 for the SSG channels, so taking off kSsg1 leaves an index of 0 to 2.
  SsgVoice& voice = p->score->ssg[channelId(head) - kSsg1];
  Settings s(p, head);
  if (!s.read(words, 1, {"mode", "level", "decay", "noise", "env", "period"}) ||
      !s.required("mode") || !s.number("level", 0, 15, &voice.level) ||
      !s.number("decay", 0, 1000, &voice.decay) || !s.number("noise", 0, 31, &voice.noise) ||
      !s.number("env", 0, 15, &voice.envShape) || !s.number("period", 1, 65535, &voice.envPeriod))
    return false;
  std::string mode = s.text("mode");
  if (mode == "tone") voice.mode = SsgMode::Tone;
  else if (mode == "noise") voice.mode = SsgMode::Noise;
  else if (mode == "both") voice.mode = SsgMode::Both;
  else return p->fail("mode for " + head + " must be tone, noise or both, got '" + mode + "'");
  // A shape alone would leave the period at its default 0, a value that period= itself does not
  // accept; a period alone would leave the shape at -1, a fixed level.
  if (s.has("env") != s.has("period")) return p->fail(head + ": env= and period= go together");
  return true;
}

using StatementParser = bool (*)(Parser*, const Words&, const std::string&);

// The statement a line's first word names: a keyword, else a drum or a channel's set-up.
StatementParser statementFor(const std::string& head) {
  static const std::pair<const char*, StatementParser> kKeywords[] = {
      {"title", parseTitle},         {"tempo", parseTempo},   {"grid", parseGrid},
      {"lfo", parseLfo},             {"patch", parsePatch},   {"rhythm", parseRhythmTotal},
      {"sample", parseSample},       {"adpcm", parseAdpcm},   {"section", parseSectionStart},
      {"arrange", parseArrangement}};
  // Keywords are tried first because "rhythm" and "adpcm" are channel names too. Outside a section
  // they mean the set-up statement; their step lines are read only inside one.
  for (const auto& keyword : kKeywords)
    if (head == keyword.first) return keyword.second;
  if (drumIndex(head) >= 0) return parseDrum;
  const int id = channelId(head);
  if (id >= 0 && id < kSsg1) return parseFmChannel;
  if (id >= kSsg1 && id < kRhythm) return parseSsgVoice;
  return nullptr;
}

// The next of the four operator lines of the patch being read.
bool parseOperatorLine(Parser* p, const Words& words) {
  // patchOps is the index of the operator due, so 0 asks for "op1". The fixed order turns a
  // skipped or repeated operator line into an error.
  std::string expected = "op" + std::to_string(p->patchOps + 1);
  if (words[0] != expected)
    return p->fail("patch '" + p->patchName + "' needs its " + expected + " line here");
  if (!parseOperator(p, words, &p->patch->ops[p->patchOps])) return false;
  ++p->patchOps;
  return true;
}

// A step line of the section being read, or its "end".
bool parseSectionLine(Parser* p, const Words& words) {
  const std::string& head = words[0];
  if (head == "end") {
    if (words.size() != 1) return p->fail("'end' stands alone");
    if (!finishSection(p, p->section)) return false;
    // With the section closed, parseLine takes top-level statements again.
    p->section = nullptr;
    return true;
  }
  int id = channelId(head);
  if (id < 0) return p->fail("unknown channel '" + head + "' in section '" + p->section->name + "'");
  // Steps are appended, so several lines for one channel continue each other.
  return parseSteps(p, id, words, &p->section->lines[id]);
}

bool parseLine(Parser* p, const std::string& rawLine) {
  const std::string lineText = withoutComment(rawLine);
  const Words words = splitWords(lineText);
  // Blank lines and lines with only a comment pass in every state, even between operator lines or
  // inside a section.
  if (words.empty()) return true;
  if (p->patchOps < 4) return parseOperatorLine(p, words);
  if (p->section) return parseSectionLine(p, words);
  StatementParser parse = statementFor(words[0]);
  if (!parse) return p->fail("unknown statement '" + words[0] + "'");
  return parse(p, words, lineText);
}

// The checks of the whole score once every line is read.
bool finishScore(Parser* p) {
  const Score* score = p->score;
  // The text may end with a patch or section still open, which no single line could reveal. The
  // line number in these messages is that of the last line read.
  if (p->patchOps < 4) return p->fail("patch '" + p->patchName + "' is missing operator lines");
  if (p->section) return p->fail("section '" + p->section->name + "' has no 'end'");
  if (score->title.empty()) return p->fail("the score has no title");
  if (!p->arranged || score->arrangement.empty()) return p->fail("the score has no arrangement");
  // A minute has 6000 ticks of 10 ms. Tempo 125 with 4 steps a beat gives 6000 / 500 = 12 ticks a
  // step; tempo 120 would need 12.5 and is refused.
  if ((6000 % (score->tempo * score->stepsPerBeat)) != 0)
    return p->fail("tempo " + std::to_string(score->tempo) + " with " +
                   std::to_string(score->stepsPerBeat) +
                   " steps a beat does not give a whole number of 10 ms ticks a step");
  return true;
}

}  // namespace

// `id` must be a valid channel id below kChannelCount, as it indexes the table directly.
const char* channelName(int id) {
  static const char* const kNames[kChannelCount] = {"fm1",  "fm2",  "fm3",  "fm4",
                                                    "fm5",  "fm6",  "ssg1", "ssg2",
                                                    "ssg3", "rhythm", "adpcm"};
  return kNames[id];
}

int parseNoteName(const std::string& name) {
  static const int kSemitones[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  if (name.size() < 2 || name[0] < 'a' || name[0] > 'g') return -1;
  // "f#4" gives 5 + 1 = 6 and then (4 + 1) * 12 + 6 = 66.
  int semitone = kSemitones[name[0] - 'a'];
  size_t at = 1;
  // 'b' is both a note and the flat sign, but the first letter has already been taken as the note:
  // "bb3" is b flat, 4 * 12 + 10 = 58, and "b3" is 59.
  if (name[at] == '#') ++semitone, ++at;
  else if (name[at] == 'b' && at + 1 < name.size()) --semitone, ++at;
  // Exactly one digit must remain, so octaves run from 0 to 9 and anything after the digit makes
  // the name invalid.
  if (at + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[at]))) return -1;
  int octave = name[at] - '0';
  int note = (octave + 1) * 12 + semitone;
  return note < 0 ? -1 : note;
}

// The parser works directly on the caller's score and error, so both must be valid pointers. After
// a failure the score holds whatever was read up to that point, so it is fit for use only when
// this returns true.
bool parseScore(const std::string& text, Score* score, std::string* error) {
  *score = Score();
  Parser parser;
  parser.score = score;
  parser.error = error;
  std::istringstream in(text);
  for (std::string rawLine; std::getline(in, rawLine);) {
    ++parser.line;
    if (!parseLine(&parser, rawLine)) return false;
  }
  return finishScore(&parser);
}

}  // namespace compose
