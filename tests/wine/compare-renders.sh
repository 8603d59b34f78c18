#!/usr/bin/env bash
# compare-renders.sh NATIVE_BUILD_DIR WIN_BUILD_DIR
# Renders the same songs with `ombrix render` through the native module and, under Wine, with
# ombrix.exe through IN_OMBRIX.dll, and fails unless every pair of WAV files is byte-identical.
# The songs: the player's fixture songs in every outer form (written by the native build's
# write-player-fixtures), one of them started at a seek target and one at a gain,
# examples/demo.s98 when present (once at a gain, twice from a start time played through),
# and one song rendered to standard output; then songs in the later S98 versions: two for
# several devices, and rewrites of the tone song and of the demo as version 1 and 3, which must
# also render sample for sample as their version 0 original on each side (their files differ
# where their tags do, in the INFO chunk). Each side runs from a fresh folder holding its
# program, its module and the native build's rhythm samples, so that both start from the same
# default settings.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 NATIVE_BUILD_DIR WIN_BUILD_DIR" >&2
  exit 2
fi
native=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

for needed in "$native/bin/ombrix" "$native/bin/in_ombrix.so" "$native/bin/write-player-fixtures" \
              "$windows/bin/ombrix.exe" "$windows/bin/IN_OMBRIX.dll"; do
  [ -f "$needed" ] || { echo "compare-renders: $needed is missing; build it first" >&2; exit 1; }
done
command -v wine >/dev/null || { echo "compare-renders: wine is not installed" >&2; exit 1; }

export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$windows/wine-prefix}

work=$windows/compare-renders
rm -rf "$work"
mkdir -p "$work/songs" "$work/native" "$work/windows" "$work/native-out" "$work/windows-out"
cp "$native/bin/ombrix" "$native/bin/in_ombrix.so" "$work/native/"
cp "$windows/bin/ombrix.exe" "$windows/bin/IN_OMBRIX.dll" "$work/windows/"
shopt -s nullglob
for sample in "$native"/bin/2608_*.WAV; do
  cp "$sample" "$work/native/"
  cp "$sample" "$work/windows/"
done
shopt -u nullglob

if [ -f "$root/examples/demo.s98" ]; then
  "$native/bin/write-player-fixtures" "$work/songs" "$root/examples/demo.s98"
  cp "$root/examples/demo.s98" "$work/songs/demo.s98"
else
  "$native/bin/write-player-fixtures" "$work/songs"
fi

# Every render: a name for its WAV files, then the arguments after `render`, with paths
# relative to the work folder so that both programs read them alike.
renders=()
# The demo and its rewrites play their first 12 s, the time the rewrites are compared over.
demo_seconds=12
for song in "$work"/songs/*.s98; do
  name=$(basename "$song" .s98)
  case $name in
    demo*) renders+=("$name|songs/$name.s98 --seconds $demo_seconds") ;;
    *) renders+=("$name|songs/$name.s98") ;;
  esac
done
renders+=("tone-plain-from-500ms|songs/tone-plain.s98 --start 500")
# The player's gain scales in integers, so that both builds write the same samples.
renders+=("tone-plain-gain|songs/tone-plain.s98 --gain -7.25")
[ -f "$work/songs/demo.s98" ] && renders+=("demo-gain|songs/demo.s98 --seconds $demo_seconds --gain +4.5")
# Seeks played through to their target: in the second pass at an odd millisecond, and in the fade.
if [ -f "$work/songs/demo.s98" ]; then
  renders+=("demo-from-45001ms|songs/demo.s98 --start 45001 --seconds 4")
  renders+=("demo-from-fade|songs/demo.s98 --start 1:13.500")
fi

# The samples of a WAV file: the body of its data chunk, found by walking its chunks.
wav_samples() {
  local file=$1 at=12 id size
  while :; do
    id=$(dd if="$file" bs=1 skip="$at" count=4 2>/dev/null)
    size=$(od -An -tu4 -j $((at + 4)) -N4 "$file" | tr -d ' ')
    [ -n "$size" ] || return 1
    if [ "$id" = data ]; then
      tail -c +$((at + 9)) "$file" | head -c "$size"
      return 0
    fi
    at=$((at + 8 + size + size % 2))
  done
}

cd "$work"
failures=0
for entry in "${renders[@]}"; do
  name=${entry%%|*}
  read -r -a arguments <<<"${entry#*|}"
  native/ombrix render "${arguments[@]}" -o "native-out/$name.wav" 2>"native-out/$name.log" \
    || { echo "FAIL $name: native render failed: $(cat "native-out/$name.log")"; failures=$((failures + 1)); continue; }
  wine windows/ombrix.exe render "${arguments[@]}" -o "windows-out/$name.wav" 2>"windows-out/$name.log" \
    || { echo "FAIL $name: render under Wine failed: $(cat "windows-out/$name.log")"; failures=$((failures + 1)); continue; }
  if cmp -s "native-out/$name.wav" "windows-out/$name.wav"; then
    echo "ok   $name: $(stat -c %s "native-out/$name.wav") bytes identical"
  else
    echo "FAIL $name: the WAV files differ: $(cmp "native-out/$name.wav" "windows-out/$name.wav" 2>&1 | head -1)"
    failures=$((failures + 1))
  fi
done

# Standard output as the target: the same bytes again, not one of them made a line end.
native/ombrix render songs/tone-plain.s98 -o - >native-out/stdout.wav 2>/dev/null
wine windows/ombrix.exe render songs/tone-plain.s98 -o - >windows-out/stdout.wav 2>/dev/null
renders+=("stdout")
if cmp -s native-out/stdout.wav windows-out/stdout.wav &&
   cmp -s native-out/stdout.wav native-out/tone-plain.wav; then
  echo "ok   tone-plain to standard output: identical to the file render"
else
  echo "FAIL tone-plain to standard output: the streams differ from each other or from the file"
  failures=$((failures + 1))
fi

# The later-version rewrites against their originals, on each side.
for side in native windows; do
  for rewrite in "$side-out"/tone-as-*.wav "$side-out"/demo-as-*.wav; do
    [ -f "$rewrite" ] || continue
    name=$(basename "$rewrite" .wav)
    original="$side-out/tone-plain.wav"
    [ "${name#demo-}" != "$name" ] && original="$side-out/demo.wav"
    renders+=("$side $name")
    if cmp -s <(wav_samples "$rewrite") <(wav_samples "$original"); then
      echo "ok   $name ($side): the samples of $(basename "$original")"
    else
      echo "FAIL $name ($side): differs from $(basename "$original")"
      failures=$((failures + 1))
    fi
  done
done

if [ "$failures" -ne 0 ]; then
  echo "compare-renders: $failures of ${#renders[@]} renders differ or failed (files kept in $work)" >&2
  exit 1
fi
echo "compare-renders: all ${#renders[@]} renders byte-identical"
