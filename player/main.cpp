// ombrix: plays, renders and describes S98 files through the Ombrix input module, loading it and
// calling its entry points exactly as the media player does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "player/capture_output.h"
#include "player/commands.h"
#include "player/interrupt.h"
#include "player/listener_options.h"
#include "player/module_host.h"
#include "player/module_settings.h"
#include "player/playlist.h"
#include "player/rhythm_kit_check.h"
#include "player/song_file.h"
#include "player/standard_output.h"
#include "player/system.h"
#include "player/text.h"
#include "player/wav_file.h"

namespace player {

namespace {

// Goes to standard output for --help and to standard error after a usage error. The defaults and
// limits quoted in it are typed out, not built from the constants, so a change to either has to be
// made in both places.
const char kUsage[] =
    "usage: ombrix [--module PATH] COMMAND ...\n"
    "  ombrix render FILE... [-o OUT.wav|OUT.flac|DIR|-] [--format wav|flac] [--flac-level N]\n"
    "                [--gain DB | --normalize [LUFS]] [--seconds S] [--start MS|M:SS.MMM] [-j N] [-n]\n"
    "                [--no-progress]\n"
    "      render each file through the module into a 44.1 kHz 16-bit stereo WAV or FLAC file\n"
    "      with the song's tags (-o -: to standard output; --format for a folder or -); by\n"
    "      default the song's whole playing time; --gain scales it (-60 to +20 dB),\n"
    "      --normalize measures it first and takes it to LUFS (-18), its true peak at most\n"
    "      -1 dBTP; -n leaves files already there alone; -j N renders N files at once\n"
    "  ombrix info FILE... [--json] [--loudness]\n"
    "      title, lengths, outer form, S98 version, tick, devices and tags of each file;\n"
    "      --loudness renders it to measure its loudness, range, true peak and ReplayGain\n"
    "  ombrix play FILE... [--driver NAME]\n"
    "      play to the sound device (libao; NAME or $AO_DRIVER picks the driver);\n"
    "      keys: space pause, left/right seek 5 s, n next file, q quit\n"
    "  ombrix --version\n"
    "      the module's description, the architecture built, the settings file it reads\n"
    "      and where its rhythm samples are\n"
    "An .m3u or .m3u8 playlist stands for the files it names. -q: nothing on standard output\n"
    "or error but errors.\n"
    "How songs end, for render, info and play: --loops N (passes of the loop, default 2; 0:\n"
    "endless) and --fade S (seconds of fade-out, default 8). S98 versions 1 to 3 are read as\n"
    "well as version 0; --strict plays with the module's own defaults (endless, version 0\n"
    "only). The user's plugin.ini is read, never written.\n"
    "The module is IN_OMBRIX.dll (Windows) or in_ombrix.so beside the program unless --module\n"
    "names another.\n";

// The processor the player and the module it loads were built for.
constexpr const char* kArchitecture =
#if defined(__x86_64__) || defined(_M_X64)
    "x86-64 (64-bit)";
#elif defined(__i386__) || defined(_M_IX86)
    "x86 (32-bit)";
#elif defined(__aarch64__) || defined(_M_ARM64)
    "arm64 (64-bit)";
#elif defined(__arm__) || defined(_M_ARM)
    "arm (32-bit)";
#else
    "unknown";
#endif

enum class Command { render, info, play, version, help };

// Status 2 marks a mistake in the command line, apart from the 1 that run() itself returns when
// the module, the settings or a playlist fails.
int usageError(const std::string& message) {
  std::fprintf(stderr, "ombrix: %s\n%s", message.c_str(), kUsage);
  return 2;
}

// What a parse has seen beyond the options' own values.
struct ParseState {
  Command command = Command::help;
  bool haveCommand = false;
  bool onlyFiles = false;   // after "--" every word is a file
  bool endingGiven = false;  // --loops or --fade
  ListenerParse listener;
};

// The options that take a value: the words that name them, what the value must be, and the
// setting it makes; each gives what is wrong with its value, or nothing.
struct ValueOption {
  const char* name;
  const char* alias;     // a second name, or null
  const char* needs;     // the message for a missing or unusable value
  bool forRenderJobs;    // given again, as typed, to the workers of render -j
  std::string (*apply)(const std::string& value, const char* needs, PlayerOptions& options,
                       ParseState& state);
};

// The path is taken unchecked; one that does not load is reported by run() when it tries.
std::string takeModule(const std::string& value, const char*, PlayerOptions& options, ParseState&) {
  options.modulePath = value;
  return "";
}

std::string takeOutput(const std::string& value, const char* needs, PlayerOptions& options,
                       ParseState&) {
  options.output = value;
  // An empty name is refused because checkCombination() takes an empty output to mean that -o was
  // not given.
  return value.empty() ? needs : "";
}

std::string takeSeconds(const std::string& value, const char* needs, PlayerOptions& options,
                        ParseState&) {
  if (!parseSecondsAsFrames(value, options.frames)) return needs;
  // The value is already in frames here, 44100 to the second: 1.5 is 66150. A length of 0 parses
  // but would render nothing, so it gets a message of its own.
  if (options.frames == 0) return "--seconds needs a length of at least one frame (1/44100 s)";
  if (options.frames > WavFile::kMostFrames) return "--seconds is longer than a WAV file can hold";
  options.haveSeconds = true;
  return "";
}

std::string takeStart(const std::string& value, const char* needs, PlayerOptions& options,
                      ParseState&) {
  if (!parseSongTime(value, options.startMs)) return needs;
  options.haveStart = true;
  return "";
}

std::string takeLoops(const std::string& value, const char* needs, PlayerOptions& options,
                      ParseState& state) {
  if (!parseWholeNumber(value, song::kMostLoopCount, options.ending.loopCount)) return needs;
  // Noted apart from the value, so that --loops 2 conflicts with --strict even though 2 is the
  // default.
  state.endingGiven = true;
  return "";
}

std::string takeFade(const std::string& value, const char* needs, PlayerOptions& options,
                     ParseState& state) {
  if (!parseWholeNumber(value, song::kMostFadeSeconds, options.ending.fadeSeconds)) return needs;
  state.endingGiven = true;
  return "";
}

std::string takeJobs(const std::string& value, const char* needs, PlayerOptions& options,
                     ParseState&) {
  // The parser checks only the upper limit, so 0 is refused here.
  return parseWholeNumber(value, kMostJobs, options.jobs) && options.jobs != 0 ? "" : needs;
}

std::string takeDriver(const std::string& value, const char*, PlayerOptions& options, ParseState&) {
  options.audioDriver = value;
  return "";
}

// These three strings own the text that kValueOptions points to through c_str(). They must stay
// above the table, since objects in one source file are constructed in order, and must not be
// changed afterwards.
const std::string kLoopsNeeds =
    "--loops needs a whole number from 0 to " + std::to_string(song::kMostLoopCount);
const std::string kFadeNeeds =
    "--fade needs a whole number of seconds from 0 to " + std::to_string(song::kMostFadeSeconds);
const std::string kJobsNeeds = "-j needs a number of jobs from 1 to " + std::to_string(kMostJobs);

// The flag is true for the options that shape the sound itself: length, start, loops and fade. A
// new option of that kind needs it too, or the workers of render -j would not be given it through
// renderArguments.
const ValueOption kValueOptions[] = {
    {"--module", nullptr, "--module needs a path", false, takeModule},
    {"-o", "--output", "-o needs a file or folder", false, takeOutput},
    {"--seconds", nullptr, "--seconds needs a number of seconds, e.g. 30 or 1.5", true, takeSeconds},
    {"--start", nullptr, "--start needs a time: whole milliseconds, or m:ss.mmm", true, takeStart},
    {"--loops", nullptr, kLoopsNeeds.c_str(), true, takeLoops},
    {"--fade", nullptr, kFadeNeeds.c_str(), true, takeFade},
    {"-j", "--jobs", kJobsNeeds.c_str(), false, takeJobs},
    {"--driver", nullptr, "--driver needs a libao driver name", false, takeDriver},
};

// Only the exact word matches, so "--loops=3" finds nothing here. The pointer is into the static
// table and stays valid.
const ValueOption* valueOptionNamed(const std::string& argument) {
  for (const ValueOption& option : kValueOptions)
    if (argument == option.name || (option.alias != nullptr && argument == option.alias))
      return &option;
  return nullptr;
}

// A word that is no option: the command first, then the files.
std::string takeWord(const std::string& word, PlayerOptions& options, ParseState& state) {
  // Only the first word can be a command: in "render info" the second word is a file named info.
  if (state.haveCommand) {
    options.files.push_back(word);
    return "";
  }
  if (word == "render")
    state.command = Command::render;
  else if (word == "info")
    state.command = Command::info;
  else if (word == "play")
    state.command = Command::play;
  else
    return "unknown command '" + word + "'";
  state.haveCommand = true;
  return "";
}

// An option that takes no value.
std::string takeFlag(const std::string& argument, PlayerOptions& options, ParseState& state) {
  if (argument == "--") {
    state.onlyFiles = true;
  } else if (argument == "--version") {
    // --version stands in for a command word, so a word after it is taken as a file and "no
    // command given" does not arise.
    state.command = Command::version;
    state.haveCommand = true;
  } else if (argument == "--strict") {
    options.strict = true;
    // Kept for the workers of render -j as well, since it changes how songs end and which versions
    // are read.
    options.renderArguments.push_back(argument);
  } else if (argument == "--no-progress") {
    options.progressBar = false;
  } else if (argument == "--json") {
    options.json = true;
  } else {
    return "unknown option '" + argument + "'";
  }
  return "";
}

// The options that belong to other commands, and the options that exclude each other.
std::string checkCombination(Command command, PlayerOptions& options, const ParseState& state) {
  // Whether -o was given is read from its value, which takeOutput() keeps from being empty;
  // --seconds and --start have flags of their own.
  bool renderOptions = !options.output.empty() || options.haveSeconds || options.haveStart;
  if (renderOptions && command != Command::render)
    return "-o, --seconds and --start belong to render";
  if (options.json && command != Command::info) return "--json belongs to info";
  // There is no flag for -j: a job count of 1 counts as not given, so "-j 1" passes with the other
  // commands.
  if ((options.jobs != 1 || !options.progressBar) && command != Command::render)
    return "-j and --no-progress belong to render";
  if ((state.endingGiven || options.strict) && command == Command::version)
    return "--loops, --fade and --strict belong to render, info and play";
  if (state.endingGiven && options.strict) return "--strict plays with the module's own defaults: "
                                                  "leave out --loops and --fade";
  // Comes after the test above, which has ruled out a typed --loops or --fade that this would
  // overwrite.
  if (options.strict) options.ending = song::kDefaultSongEnding;
  if (!options.audioDriver.empty() && command != Command::play) return "--driver belongs to play";
  const std::string listener =
      checkListenerOptions(command == Command::render, command == Command::info,
                           command == Command::play, state.listener, options);
  if (!listener.empty()) return listener;
  // --version works without files; --help has left the parser before this point.
  if (command != Command::version && options.files.empty()) return "no file given";
  return "";
}

// Parses the command line into command and options; returns what is wrong with it, or nothing.
std::string parseCommandLine(int argc, char** argv, Command& command, PlayerOptions& options) {
  // Set before the words are read, so that --module replaces it.
  options.modulePath = defaultModulePath();
  ParseState state;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    std::string problem;
    // A lone "-" and an empty argument count as words, as does everything after "--". The "-" of
    // "-o -" does not get here, because the option takes it as its value below.
    if (state.onlyFiles || argument.empty() || argument[0] != '-' || argument == "-") {
      problem = takeWord(argument, options, state);
    } else if (argument == "--help" || argument == "-h") {
      // Returns at once, skipping the words after it and the checks on combinations; a mistake in
      // an earlier word has already been returned.
      command = Command::help;
      return "";
    } else if (takeListenerOption(argc, argv, i, options, state.listener, problem)) {
      // taken; problem says what is wrong with it
    } else if (const ValueOption* option = valueOptionNamed(argument)) {
      if (i + 1 >= argc) return option->needs;
      // The next word is the value whatever it looks like: "--seconds -n" hands "-n" to
      // takeSeconds(), which has to refuse it. Moving i on keeps the value from being read again
      // as a word.
      const std::string value = argv[++i];
      problem = option->apply(value, option->needs, options, state);
      // Only an accepted value is passed on, as two words: --loops 3 adds "--loops" and "3".
      if (problem.empty() && option->forRenderJobs)
        options.renderArguments.insert(options.renderArguments.end(), {argument, value});
    } else {
      problem = takeFlag(argument, options, state);
    }
    if (!problem.empty()) return problem;
  }
  // Until here the caller's command is still help, so run() must look at the returned mistake
  // before it looks at the command.
  command = state.command;
  if (!state.haveCommand) return "no command given";
  return checkCombination(command, options, state);
}

}  // namespace

// The whole program, from the command line to its exit status.
int run(int argc, char** argv) {
  holdClosedStandardOutput();
  Command command = Command::help;
  PlayerOptions options;
  std::string mistake = parseCommandLine(argc, argv, command, options);
  if (!mistake.empty()) return usageError(mistake);
  if (command == Command::help) {
    std::fputs(kUsage, stdout);
    return standardOutputWritten() ? 0 : 1;
  }

  // A playlist stands for the files it names; one that cannot be read fails the command at its
  // end, after the other files.
  std::vector<std::string> listed;
  // A list that could not be read leaves 1 here, which is ORed into the status of the command: 0 |
  // 1 is 1, so the files that worked do not hide it.
  const int listsStatus = expandPlaylists(options.files, listed) ? 0 : 1;
  options.files.swap(listed);
  // checkCombination() saw only the playlists' own names, so the files are counted again now that
  // the lists are expanded.
  if (command != Command::version && options.files.empty()) return 1;

  prepareConsoleForUtf8();
  ModuleHost host;
  std::string error;
  // Has to come before any use of settingsPath() or libraryPath(), as both rest on the path of the
  // loaded module.
  if (!host.load(options.modulePath, error)) {
    std::fprintf(stderr, "ombrix: cannot load the module %s: %s\n", options.modulePath.c_str(),
                 error.c_str());
    return 1;
  }
  // Whatever sounds, or says what it is, says once when the drums will be silent.
  RhythmKitCheck rhythm;
  // True for render, play and --version; plain info plays nothing, so it skips the check of the
  // drums.
  const bool sounds = command != Command::info || options.loudness;
  if (sounds) {
    // settingsPath() still gives the user's own file here. Once ModuleSettings::prepare() has run,
    // OMBRIX_SETTINGS names the private copy, and --version would print that instead.
    rhythm = checkRhythmKit(folderOf(host.libraryPath()), host.settingsPath());
  }
  if (command == Command::version) {
    std::printf("%s\narchitecture: %s\nmodule: %s\nplugin.ini: %s\nrhythm samples %s\n",
                host.record().description, kArchitecture, host.libraryPath().c_str(),
                host.settingsPath().c_str(), rhythmKitText(rhythm).c_str());
    // The module was loaded but not initialised, so the host's destructor unloads it without
    // calling Quit.
    return standardOutputWritten() ? 0 : 1;
  }
  // Workers of render -j leave it to the process that started them.
  if (!rhythm.complete && sounds && !options.quiet && std::getenv(kRhythmKitReported) == nullptr) {
    std::fprintf(stderr, "ombrix: rhythm samples %s\n", rhythmKitText(rhythm).c_str());
  }
  catchInterrupts();
  // With several files and jobs the work goes to other processes, and this one returns without a
  // settings copy or an initialised module. A single file is rendered here whatever -j says.
  if (command == Command::render && options.jobs > 1 && options.files.size() > 1) {
    return runRenderJobs(options) | listsStatus;
  }
  // Prepared before initialise(), so that OMBRIX_SETTINGS already names the copy when the module's
  // Init runs. The object must live until the command is done, because its destructor deletes the
  // file.
  ModuleSettings settings;
  // The player's own ways unless --strict: later versions read, seeks played through.
  if (!settings.prepare(host.settingsPath(), options.ending, !options.strict, !options.strict, error)) {
    std::fprintf(stderr, "ombrix: %s\n", error.c_str());
    return 1;
  }
  // runPlay() gets the host before initialise() has been called, since the output module is chosen
  // there and the capturing one below is for render and info.
  if (command == Command::play) return runPlay(host, options) | listsStatus;
  host.initialise(captureOutputModule());
  // The statuses are joined by bits, not added: 0 only when both the command and the playlists
  // succeeded.
  return (command == Command::render ? runRender(host, options) : runInfo(host, options)) |
         listsStatus;
}

}  // namespace player

// Everything with a destructor lives inside run(), so the module is unloaded and the settings copy
// removed before main returns the status.
int main(int argc, char** argv) { return player::run(argc, argv); }
