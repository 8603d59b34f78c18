#!/usr/bin/env bash
# check-chip-native.sh BIN_DIR: every case of the OPN2's and the OPM's reference folders rendered
# by chip-native is byte for byte its native render (header included), and every YM2608 case is
# byte for byte ym2608-native's .fm.wav. Without the shared folder beside the checkout it skips
# (status 77), unless CI=true.
set -euo pipefail

bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
shared=${OMBRIX_SHARED_DIR:-$here/../../../shared}
if [ ! -d "$shared/reference-opm/cases" ] || [ ! -d "$shared/reference-opn2/cases" ] || [ ! -d "$shared/reference/cases" ]; then
  if [ "${CI:-}" = true ]; then
    echo "check-chip-native: shared folder missing at $shared" >&2
    exit 1
  fi
  echo "check-chip-native: shared folder not found at $shared; skipping"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# check FOLDER EXPECTED: chip-native's file of every case of FOLDER against the file that the
# command EXPECTED, given the folder, the case and its name, names.
check() {
  local folder=$1 expected=$2 identical=0 total=0 case name file
  for case in "$shared/$folder"/cases/*.s98; do
    name=$(basename "$case" .s98)
    total=$((total + 1))
    "$bin/chip-native" "$case" "$work/$name.wav"
    file=$("$expected" "$folder" "$case" "$name")
    if cmp -s "$work/$name.wav" "$file"; then
      identical=$((identical + 1))
    else
      echo "check-chip-native: $folder/$name differs from $file" >&2
      failures=$((failures + 1))
    fi
  done
  echo "check-chip-native: $folder: $identical of $total files identical"
}
native_render() { echo "$shared/$1/native/$3.wav"; }
ym2608_native() {
  "$bin/ym2608-native" "$2" "$work/$3.ym2608" >/dev/null
  echo "$work/$3.ym2608.fm.wav"
}

check reference-opn2 native_render
check reference-opm native_render
check reference ym2608_native
[ "$failures" -eq 0 ]
