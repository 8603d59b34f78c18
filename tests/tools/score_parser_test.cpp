// The composer's score reader: what a score means, and the errors it gives for bad scores.
#include <gtest/gtest.h>

#include <string>

#include "score_parser.h"

using namespace compose;

namespace {

// A small complete score; tests append to or replace parts of it.
const std::string kPatch =
    "patch keys alg=4 fb=3 ams=1 pms=2\n"
    "  op1 ar=31 dr=5 sr=2 rr=6 sl=3 tl=30 ks=1 mul=2 dt=3\n"
    "  op2 ar=30 tl=10\n"
    "  op3 ar=29 tl=40 am=1 ssgeg=9\n"
    "  op4 ar=28 tl=12\n";
const std::string kSetup = "title Test song\ntempo 125\n" + kPatch + "fm1 patch=keys vol=4 pan=L\n";

// EXPECT_TRUE does not stop the test, so after a failed parse the caller still gets whatever the
// parser had filled in, and its own checks then run on that. The parser's message is printed only
// on failure.
Score parse(const std::string& text) {
  Score score;
  std::string error;
  EXPECT_TRUE(parseScore(text, &score, &error)) << error;
  return score;
}

// The reverse of parse(): success is the failure here. The partly filled score is dropped and only
// the message is returned for the caller to search.
std::string parseError(const std::string& text) {
  Score score;
  std::string error;
  EXPECT_FALSE(parseScore(text, &score, &error));
  return error;
}

TEST(ScoreParser, ReadsPatchesChannelsAndSettings) {
  // The closing section and arrange lines are there because a score without an arrangement is an
  // error, even when a test is only about settings.
  Score score = parse(kSetup +
                      "lfo rate=5\nssg2 mode=both level=9 decay=4 noise=7\n"
                      "ssg3 mode=tone env=13 period=300\nrhythm total=50\nhh level=20 pan=R\n"
                      "sample pl rate=11025 note=a3 ms=500 bright=2\nadpcm sample=pl level=99 pan=R\n"
                      "section a\n fm1 c4\nend\narrange a\n");
  EXPECT_EQ(score.title, "Test song");
  EXPECT_EQ(score.tempo, 125);
  EXPECT_EQ(score.lfoRate, 5);
  // at() throws if the patch was not stored, where operator[] would quietly add an empty one and
  // hide the fault.
  const FmPatch& patch = score.patches.at("keys");
  EXPECT_EQ(patch.alg, 4);
  EXPECT_EQ(patch.fb, 3);
  EXPECT_EQ(patch.ams, 1);
  EXPECT_EQ(patch.pms, 2);
  // Operators are stored from 0, so op1 is ops[0] and the op3 settings are checked in ops[2].
  const FmOperator& op1 = patch.ops[0];
  // One comparison covers all nine fields. Both lists must keep the same order, which is also the
  // order in which kPatch writes them.
  EXPECT_EQ((std::vector<int>{op1.ar, op1.dr, op1.sr, op1.rr, op1.sl, op1.tl, op1.ks, op1.mul, op1.dt}),
            (std::vector<int>{31, 5, 2, 6, 3, 30, 1, 2, 3}));
  EXPECT_EQ(patch.ops[2].am, 1);
  EXPECT_EQ(patch.ops[2].ssgeg, 9);
  EXPECT_EQ(patch.ops[3].tl, 12);
  EXPECT_EQ(score.fm[0].patch, "keys");
  EXPECT_EQ(score.fm[0].vol, 4);
  EXPECT_EQ(score.fm[0].pan, Pan::Left);
  // The score never mentions fm2, and an empty patch name is how a channel without a patch is told
  // apart.
  EXPECT_TRUE(score.fm[1].patch.empty());
  EXPECT_EQ(score.ssg[1].mode, SsgMode::Both);
  EXPECT_EQ(score.ssg[1].noise, 7);
  EXPECT_EQ(score.ssg[2].envShape, 13);
  EXPECT_EQ(score.ssg[2].envPeriod, 300);
  EXPECT_EQ(score.rhythm.total, 50);
  // Index 3 is the hi-hat, matching its bit 1 << 3 in the rhythm step masks.
  EXPECT_EQ(score.rhythm.drums[3].level, 20);
  EXPECT_EQ(score.rhythm.drums[3].pan, Pan::Right);
  // A note number is 12 * (octave + 1) plus the semitone, so a3 is 12 * 4 + 9 = 57.
  EXPECT_EQ(score.samples.at("pl").note, 57);
  EXPECT_EQ(score.adpcm.sample, "pl");
  EXPECT_EQ(score.adpcm.level, 99);
}

TEST(ScoreParser, NoteNames) {
  // An accidental may cross an octave: cb4 is 60 - 1 = 59, the same as b3. Names are lower case
  // with a single octave digit, and whatever does not fit in full, such as c10 or c4x, gives -1.
  const std::pair<const char*, int> kCases[] = {
      {"c4", 60}, {"a4", 69}, {"f#3", 54}, {"bb2", 46}, {"b3", 59}, {"cb4", 59}, {"e#4", 65},
      {"c0", 12}, {"b8", 119}, {"h4", -1}, {"c", -1}, {"c10", -1}, {"c#", -1}, {"#4", -1},
      {"cx4", -1}, {"C4", -1}, {"c4x", -1}};
  for (const auto& entry : kCases) EXPECT_EQ(parseNoteName(entry.first), entry.second) << entry.first;
}

TEST(ScoreParser, StepsShorthandsAndBarsSpellTheSameMusic) {
  Score longhand = parse(kSetup + "section a\n fm1 c4 - - . . e4 c4 . c4 . c4 . g4 - - -\nend\narrange a\n");
  // A repeated note is one longer note, so c4*3 means c4 - -, while a repeated group strikes again
  // each time. The steps add up to 3 + 2 + 1 + 6 + 4 = 16, the full bar that the bar marks demand.
  Score shorthand =
      parse(kSetup + "section a\n fm1 | c4*3 .*2 e4 (c4 .)*3 g4 -*3 |\nend\narrange a\n");
  const auto& a = longhand.sections[0].lines[kFm1];
  const auto& b = shorthand.sections[0].lines[kFm1];
  // The sizes are asserted, not just expected, because the loop indexes both lines by the length
  // of the first.
  ASSERT_EQ(a.size(), 16u);
  ASSERT_EQ(b.size(), a.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].kind, b[i].kind) << "step " << i;
    EXPECT_EQ(a[i].note, b[i].note) << "step " << i;
  }
  // The loop only shows that the two spellings agree. These checks pin what they agree on, which a
  // mistake common to both would otherwise pass.
  EXPECT_EQ(a[0].kind, Step::Note);
  EXPECT_EQ(a[0].note, 60);
  EXPECT_EQ(a[1].kind, Step::Hold);
  EXPECT_EQ(a[3].kind, Step::Rest);
}

TEST(ScoreParser, SectionsLinesAndArrangement) {
  // The two fm1 lines join into one line of four steps, the length the other channels must match.
  // A '#' after a space starts a comment, but inside a word it is a sharp, as in f#4.
  Score score = parse(kSetup + "ssg1 mode=noise\n"
                      "section a   # comment after a word\n"
                      "  fm1 @keys c4 d4   # f#4 inside a comment is ignored\n"
                      "  fm1 f#4 -\n"
                      "  ssg1 x . x -\n"
                      "  rhythm bh . sr .\n"
                      "end\n"
                      "section b\n  adpcm c4\nend\n"
                      "arrange a loop b a\n");
  ASSERT_EQ(score.sections.size(), 2u);
  const Section& a = score.sections[0];
  EXPECT_EQ(a.length, 4);
  // A patch change takes no step of its own; it is stored on the step that follows it.
  EXPECT_EQ(a.lines[kFm1][0].patch, "keys");
  EXPECT_EQ(a.lines[kFm1][2].note, 66);
  EXPECT_EQ(a.lines[kSsg1][0].kind, Step::Hit);
  EXPECT_EQ(a.lines[kRhythm][0].drums, 0x01 | 0x08);  // BD + HH
  EXPECT_EQ(a.lines[kRhythm][2].drums, 0x02 | 0x20);  // SD + RIM
  // A channel the section leaves out has an empty line, not one filled with rests, and does not
  // count against the common length.
  EXPECT_TRUE(a.lines[kFm1 + 1].empty());
  // Entries are section indexes, so a section may appear more than once. The word loop adds no
  // entry; it marks the position of the one after it, here 1.
  EXPECT_EQ(score.arrangement, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(score.loopEntry, 1);
}

TEST(ScoreParser, ErrorsNameTheLineAndTheFault) {
  // A valid ending for cases whose fault lies earlier, so that the missing arrangement is not the
  // error found.
  const std::string arrange = "section a\n fm1 c4\nend\narrange a\n";
  const std::pair<std::string, std::string> kCases[] = {
      {kSetup + "tune 5\n" + arrange, "line 9: unknown statement 'tune'"},
      {"title t\npatch p alg=9\n", "line 2: alg for patch p must be a number from 0 to 7, got '9'"},
      {"title t\npatch p alg=1 colour=3\n", "line 2: unknown setting 'colour' for patch p"},
      {"title t\npatch p alg=1\n op1 ar=40\n", "line 3: ar for op1 must be a number from 0 to 31"},
      {"title t\npatch p alg=1\n op2 ar=4\n", "line 3: patch 'p' needs its op1 line here"},
      {"title t\npatch p alg=1\n op1 tl=1\n", "patch 'p' is missing operator lines"},
      {"title t\npatch p\n", "line 2: patch p needs alg="},
      {"title t\nfm1 patch=none\n", "line 2: unknown patch 'none'"},
      {kSetup + "fm2 patch=keys pan=X\n", "line 9: pan for fm2 must be L, C or R, got 'X'"},
      {kSetup + "fm2 patch=keys vol=1 vol=2\n", "'vol' given twice"},
      {kSetup + "ssg1 level=3\n", "line 9: ssg1 needs mode="},
      {kSetup + "ssg1 mode=loud\n", "mode for ssg1 must be tone, noise or both"},
      {kSetup + "ssg1 mode=tone env=3\n", "ssg1: env= and period= go together"},
      {kSetup + "section a\n fm1 | c4 d4 |\nend\n", "line 10: bar 1 of fm1 has 2 steps, expected 16"},
      {kSetup + "section a\n fm1 c4 d4\n fm2 c4\nend\n",
       "line 12: section 'a': fm2 has 1 steps, other channels have 2"},
      {kSetup + "section a\nend\n", "line 10: section 'a' is empty"},
      {kSetup + "section a\n fm1 c4\n", "section 'a' has no 'end'"},
      {kSetup + "section a\n fm7 c4\nend\n", "line 10: unknown channel 'fm7' in section 'a'"},
      {kSetup + "section a\n fm1 c4 q4\nend\n", "line 10: 'q4' is not a note, '-', '.' or '|'"},
      {kSetup + "section a\n fm1 @nope c4\nend\n", "line 10: unknown patch 'nope'"},
      {kSetup + "section a\n fm1 c4 @keys\nend\n", "patch change '@keys' has no step after it"},
      {kSetup + "section a\n ssg1 @keys c4\nend\n", "patch changes ('@keys') are for FM channels only"},
      {kSetup + "section a\n rhythm bz\nend\n", "rhythm steps are '.' or drum letters b s t h o r, got 'bz'"},
      {kSetup + "section a\n rhythm bb\nend\n", "drum 'b' twice in 'bb'"},
      {kSetup + "ssg1 mode=noise\nsection a\n ssg1 c4\nend\n", "ssg1 plays noise only"},
      {kSetup + "section a\n fm1 (c4 d4\nend\n", "line 10: a group '(' has no closing ')'"},
      {kSetup + "section a\n fm1 (c4 d4)x2\nend\n", "after ')' only a repeat *N may follow"},
      {kSetup + "section a\n fm1 c4*0\nend\n", "'c4*0': a repeat is written word*N"},
      {kSetup + "section a\n fm1 c4 |*2\nend\n", "bar marks and patch changes do not repeat"},
      {kSetup + "section a\n fm1 c4\nend\nsection a\n fm1 c4\nend\n", "line 12: section 'a' defined twice"},
      {kSetup + "section a\n fm1 c4\nend\narrange a b\n", "line 12: unknown section 'b'"},
      {kSetup + "section a\n fm1 c4\nend\narrange a loop\n", "'loop' must come before a section"},
      {kSetup + "section a\n fm1 c4\nend\narrange loop a loop a\n", "the arrangement has one loop point"},
      {kSetup + "section a\n fm1 c4\nend\n", "the score has no arrangement"},
      {"tempo 125\n" + kPatch + "fm1 patch=keys\n" + arrange, "the score has no title"},
      {"title \xE9t\xE9\n", "line 1: the title holds printable ASCII only"},
      {"title t\ntempo 110\n" + kPatch + "fm1 patch=keys\n" + arrange,
       "tempo 110 with 4 steps a beat does not give a whole number of 10 ms ticks a step"},
      {"title t\ntempo fast\n", "line 2: tempo takes one number of beats a minute, 10 to 600"},
      {kSetup + "adpcm sample=none\n", "line 9: unknown sample 'none'"},
      {kSetup + "sample s note=h2\n", "note for sample s is not a note name"},
  };
  for (const auto& entry : kCases) {
    std::string error = parseError(entry.first);
    // Only part of the message has to match, so the wording around it may change. A mismatch does
    // not end the loop, and the remaining cases still run.
    EXPECT_NE(error.find(entry.second), std::string::npos)
        << "expected \"" << entry.second << "\"\n got \"" << error << "\"";
  }
}

}  // namespace
