#!/usr/bin/env bash
# check-chip-native.sh BIN_DIR: every case of the reference folders that hold native renders
# (OPN2, OPM, OPLL, OPL2, OPL3), rendered by chip-native, is byte for byte its native render
# (header included); every OPL2 case played on the YM3526 (its device entry rewritten to type 7)
# is byte for byte the OPL2's render; and every YM2608 case is byte for byte ym2608-native's
# .fm.wav. A case where our chip is known to depart from the reference is compared sample by
# sample instead, and must show its known figure (below). The DCSG's and the AY-3-8910's folders
# hold no renders: fm_chips_tests checks chip-native's files of them. Without the shared folder
# beside the checkout it skips (status 77), unless CI=true.
set -euo pipefail

bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
shared=${OMBRIX_SHARED_DIR:-$here/../../../shared}
for folder in reference reference-opm reference-opn2 reference-opll reference-opl2 reference-opl3; do
  if [ ! -d "$shared/$folder/cases" ]; then
    if [ "${CI:-}" = true ]; then
      echo "check-chip-native: shared folder missing at $shared/$folder" >&2
      exit 1
    fi
    echo "check-chip-native: shared folder not found at $shared/$folder; skipping"
    exit 77
  fi
done

# The known departures, by chip and case: identical samples of all, and why.
declare -A known=(
  [YM3812/opl2_wse_gate]="42222 59659 the reference ignores the waveform-select enable, which our chip obeys (tests/opl/waveform_enable_test.cpp)"
  [YM3526/opl2_waveforms]="32872 54687 the YM3526 has no waveform select: it plays the sine where the OPL2 plays waveforms 1-3"
  [YM3526/opl2_wse_gate]="32273 59659 the YM3526 has no waveform select: it plays the sine where the OPL2 plays waveforms 1-3"
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# identicalSamples A B: how many of the 16-bit samples after the 44-byte headers are the same,
# and how many there are.
identicalSamples() {
  paste <(od -An -v -t d2 -w2 -j44 "$1") <(od -An -v -t d2 -w2 -j44 "$2") |
    awk '{ total++; if ($1 == $2) same++ } END { print same + 0, total + 0 }'
}

# check CHIP FOLDER EXPECTED [TYPE]: chip-native's file of every case of FOLDER against the file
# that the command EXPECTED, given the folder, the case and its name, names; with TYPE, each case
# with its first device's type rewritten to it.
check() {
  local chip=$1 folder=$2 expected=$3 type=${4:-} identical=0 total=0 case name file played
  for case in "$shared/$folder"/cases/*.s98; do
    name=$(basename "$case" .s98)
    total=$((total + 1))
    played=$case
    if [ -n "$type" ]; then
      played=$work/$name.as-type-$type.s98
      cp "$case" "$played"
      printf "\\x$(printf %02x "$type")" | dd of="$played" bs=1 seek=32 conv=notrunc status=none
    fi
    "$bin/chip-native" "$played" "$work/$name.wav"
    file=$("$expected" "$folder" "$case" "$name")
    if cmp -s "$work/$name.wav" "$file"; then
      identical=$((identical + 1))
    elif [ -n "${known[$chip/$name]:-}" ]; then
      read -r same all why <<<"${known[$chip/$name]}"
      read -r measured samples < <(identicalSamples "$work/$name.wav" "$file")
      if cmp -s <(head -c 44 "$work/$name.wav") <(head -c 44 "$file") && [ "$measured $samples" = "$same $all" ]; then
        echo "check-chip-native: $chip $folder/$name: $same of $all samples identical" \
             "($(awk -v s="$same" -v a="$all" 'BEGIN { printf "%.2f", 100 * s / a }') %), as known: $why"
      else
        echo "check-chip-native: $chip $folder/$name: $measured of $samples samples identical, not the known $same of $all" >&2
        failures=$((failures + 1))
      fi
    else
      echo "check-chip-native: $chip $folder/$name differs from $file" >&2
      failures=$((failures + 1))
    fi
  done
  echo "check-chip-native: $chip $folder: $identical of $total files identical"
}
native_render() { echo "$shared/$1/native/$3.wav"; }
ym2608_native() {
  "$bin/ym2608-native" "$2" "$work/$3.ym2608" >/dev/null
  echo "$work/$3.ym2608.fm.wav"
}

check YM2612 reference-opn2 native_render
check YM2151 reference-opm native_render
check YM2413 reference-opll native_render
check YM3812 reference-opl2 native_render
check YM3526 reference-opl2 native_render 7
check YMF262 reference-opl3 native_render
check YM2608 reference ym2608_native
[ "$failures" -eq 0 ]
