#!/usr/bin/env bash
# resampling-snr.sh [BUILD_DIR] [SONG.s98...]: how closely the module's 44.1 kHz output follows the
# chip's native stream, measured with a resampler that is not ours. Each song (by default the
# shared songs) is rendered through the module with `ombrix render`, and at the native rate by
# ym2608-native (the board mix, with the module's rhythm kit at the module's rhythm instrument
# level); sox's long windowed-sinc converter takes the native stream to 44.1 kHz, and band-snr
# prints the SNR of the module's output against it between 20 Hz and 16 kHz. Needs a Release
# build with ombrix, in_ombrix, ym2608-native, band-snr and rhythm_kit_files, and sox; without
# songs named or shared, it says what it takes and stops (status 2).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true
songs=("$@")
shared_music=$root/../shared/music
if [ ${#songs[@]} -eq 0 ]; then
  shopt -s nullglob
  songs=("$shared_music"/*.s98)
  shopt -u nullglob
fi
if [ ${#songs[@]} -eq 0 ]; then
  echo "resampling-snr: no songs: name S98 files after the build folder, or put the shared" >&2
  echo "songs in $shared_music (usage: $0 [BUILD_DIR] [SONG.s98...])" >&2
  exit 2
fi
command -v sox >/dev/null || { echo "resampling-snr: sox is not installed" >&2; exit 1; }
for program in ombrix in_ombrix.so ym2608-native band-snr 2608_BD.WAV; do
  [ -f "$build/bin/$program" ] || {
    echo "resampling-snr: $build/bin/$program is missing: build ombrix, in_ombrix, ym2608-native," \
         "band-snr and rhythm_kit_files first" >&2
    exit 1
  }
done

# sox takes whole-number rates only: the native rate 55466.67 Hz and 44100 Hz are relabelled as
# three times themselves (166400 and 132300), which keeps their exact ratio 1664 / 1323.
native_rate_x3=166400
output_rate_x3=132300
# The module's filter centres its window 18 native samples (half of its 36 taps) behind the
# newest sample, so the native stream is delayed by as much before sox converts it.
filter_delay=18s
# Each rhythm instrument as the module sets it up.
rhythm_amount=20

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for song in "${songs[@]}"; do
  name=$(basename "$song" .s98)
  "$build/bin/ombrix" render --strict -q "$song" -o "$work/$name.module.wav" \
    || { echo "resampling-snr: $song could not be rendered" >&2; exit 1; }
  "$build/bin/ym2608-native" "$song" "$work/$name" "$build/bin/" "$rhythm_amount"
  sox -D -V1 -r "$native_rate_x3" "$work/$name.mix.wav" -b 16 "$work/$name.sox.wav" \
    pad "$filter_delay" rate -v "$output_rate_x3"
  echo "$name: $("$build/bin/band-snr" "$work/$name.sox.wav" "$work/$name.module.wav" 44100 20 16000)"
done
