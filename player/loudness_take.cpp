// The measuring take.
#include "player/loudness_take.h"

#include "player/progress.h"
#include "player/render_sink.h"
#include "player/sample_gain.h"
#include "player/system.h"

namespace player {

TakeResult measureTake(ModuleHost& host, const PlayerOptions& options, const std::string& file,
                       int64_t frames, int32_t gainHundredthsDb, LoudnessMeter& meter,
                       std::string& error) {
  // A meter without a state would take the whole song and then report silence, so this is refused
  // before anything is played.
  if (!meter.ready()) {
    error = "the loudness meter cannot be set up";
    return TakeResult::failed;
  }
  SampleGain gain(gainHundredthsDb);
  RenderSink sink(gain, &meter, nullptr);
  Progress progress(baseNameOf(file) + " (measuring)", frames,
                    options.progressBar && !options.quiet);
  const TakeResult result = recordTake(host, options, file, sink, frames, progress, error);
  // The bar is finished whatever the result, so that a caller reporting an error does so after it.
  progress.finish();
  return result;
}

}  // namespace player
