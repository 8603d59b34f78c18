// Parsing and checking of a listener's options.
#include "player/listener_options.h"

#include "player/loudness_meter.h"
#include "player/sample_gain.h"
#include "player/system.h"
#include "player/text.h"

namespace player {

namespace {

// Reads the listener's options word by word, then checks them together once the whole command line
// is known. takeListenerOption stores values in the options and notes in ListenerParse what was
// given; checkListenerOptions uses those notes to refuse bad combinations and settle the format.
// Render options are also collected as words for worker processes, with --format added only in the
// final check.
constexpr int kMostFlacLevel = 8;
// The targets --normalize takes, in hundredths of a LUFS.
constexpr int32_t kLeastTarget = -6000, kMostTarget = 0;

void forWorkers(PlayerOptions& options, std::initializer_list<std::string> words) {
  options.renderArguments.insert(options.renderArguments.end(), words);
}

// The option's value: the next word, or false with the problem set.
bool valueOf(int argc, char** argv, int& i, const char* needs, std::string& value,
             std::string& problem) {
  // The next word is taken whatever it looks like, so "--gain -3" reads -3 as the value and not as
  // an option.
  if (i + 1 >= argc) {
    problem = needs;
    return false;
  }
  value = argv[++i];
  return true;
}

}  // namespace

bool takeListenerOption(int argc, char** argv, int& i, PlayerOptions& options, ListenerParse& parse,
                        std::string& problem) {
  const std::string argument = argv[i];
  std::string value;
  if (argument == "-q" || argument == "--quiet") {
    options.quiet = true;
    forWorkers(options, {argument});
  } else if (argument == "-n" || argument == "--no-clobber") {
    options.noClobber = true;
    forWorkers(options, {argument});
  } else if (argument == "--loudness") {
    options.loudness = true;
  } else if (argument == "--format") {
    const char* needs = "--format needs wav or flac";
    // A missing value and an unusable one give the same message; when the word is missing, the
    // parse is skipped.
    if (valueOf(argc, argv, i, needs, value, problem) && !formatNamed(value, parse.namedFormat))
      problem = needs;
    parse.formatGiven = true;
  } else if (argument == "--flac-level") {
    const char* needs = "--flac-level needs a compression level from 0 to 8";
    if (valueOf(argc, argv, i, needs, value, problem) &&
        !parseWholeNumber(value, kMostFlacLevel, options.flacLevel))
      problem = needs;
    // The level's default is 5, so the value alone cannot show whether the option was given; this
    // flag lets "--flac-level 5" be refused for WAV output too.
    parse.flacLevelGiven = true;
    forWorkers(options, {argument, value});
  } else if (argument == "--gain") {
    const char* needs = "--gain needs a number of decibels from -60 to +20, e.g. -3 or 1.5";
    if (valueOf(argc, argv, i, needs, value, problem) &&
        !parseHundredths(value, SampleGain::kLeastHundredths, SampleGain::kMostHundredths,
                         options.gainHundredthsDb))
      problem = needs;
    parse.gainGiven = true;
    forWorkers(options, {argument, value});
  } else if (argument == "--normalize") {
    // Its target is optional: the next word is taken when it is one.
    options.normalize = true;
    // "--normalize -16" takes the second word and stores -1600. A word that is no number, or one
    // outside -60 to 0 such as 5, is left for the caller to read as the next argument.
    if (i + 1 < argc &&
        parseHundredths(argv[i + 1], kLeastTarget, kMostTarget, options.normalizeHundredthsLufs)) {
      value = argv[++i];
      forWorkers(options, {argument, value});
    } else {
      forWorkers(options, {argument});
    }
  } else {
    // Nothing has been changed at this point, so the caller can try the same word as something
    // else.
    return false;
  }
  return true;
}

// The first problem found is the one returned, and an empty string means there is none.
std::string checkListenerOptions(bool render, bool info, bool play, const ListenerParse& parse,
                                 PlayerOptions& options) {
  if ((parse.formatGiven || parse.flacLevelGiven || parse.gainGiven || options.normalize ||
       options.noClobber) &&
      !render)
    return "--format, --flac-level, --gain, --normalize and -n belong to render";
  if (options.loudness && !info) return "--loudness belongs to info";
  if (options.quiet && !render && !info && !play) return "-q belongs to render, info and play";
  if (parse.gainGiven && options.normalize) return "--gain and --normalize exclude each other";
  // A file's extension names its format; --format names it where there is none to go by.
  AudioFormat named = AudioFormat::wav;
  const bool outputNamed = !options.output.empty() && options.output != "-" &&
                           pathKind(options.output) != PathKind::directory &&
                           formatOfFileName(options.output, named);
  // "-o a.flac --format wav" is refused, while "-o a.flac --format flac" passes as agreeing.
  if (outputNamed && parse.formatGiven && named != parse.namedFormat) {
    return "-o " + options.output + " names a " + formatLabel(named) + " file, not " +
           formatLabel(parse.namedFormat);
  }
  // The extension comes first, then --format, then WAV. The checks below need this settled format:
  // "-o a.flac --flac-level 8" is accepted without --format.
  options.format = outputNamed ? named : parse.formatGiven ? parse.namedFormat : AudioFormat::wav;
  if (parse.formatGiven) forWorkers(options, {"--format", formatName(options.format)});
  if (!formatAvailable(options.format))
    return "this ombrix is built without libFLAC: it writes WAV files only";
  if (parse.flacLevelGiven && options.format != AudioFormat::flac)
    return "--flac-level belongs to FLAC output";
  if ((options.normalize || options.loudness) && !LoudnessMeter::available())
    return "this ombrix is built without libebur128: it cannot measure loudness";
  return "";
}

}  // namespace player
