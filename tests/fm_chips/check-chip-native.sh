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
for folder in reference-opn2 reference-opm; do
  identical=0
  total=0
  for case in "$shared/$folder"/cases/*.s98; do
    name=$(basename "$case" .s98)
    total=$((total + 1))
    "$bin/chip-native" "$case" "$work/$name.wav"
    if cmp -s "$work/$name.wav" "$shared/$folder/native/$name.wav"; then
      identical=$((identical + 1))
    else
      echo "check-chip-native: $folder/$name differs from its native render" >&2
      failures=$((failures + 1))
    fi
  done
  echo "check-chip-native: $folder: $identical of $total files identical"
done
identical=0
total=0
for case in "$shared"/reference/cases/*.s98; do
  name=$(basename "$case" .s98)
  total=$((total + 1))
  "$bin/chip-native" "$case" "$work/$name.wav"
  "$bin/ym2608-native" "$case" "$work/$name"
  if cmp -s "$work/$name.wav" "$work/$name.fm.wav"; then
    identical=$((identical + 1))
  else
    echo "check-chip-native: reference/$name differs from ym2608-native's .fm.wav" >&2
    failures=$((failures + 1))
  fi
done
echo "check-chip-native: reference: $identical of $total files as ym2608-native's .fm.wav"
[ "$failures" -eq 0 ]
