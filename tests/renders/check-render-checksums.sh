#!/usr/bin/env bash
# check-render-checksums.sh [--update] BUILD_DIR
# check-render-checksums.sh --wine WINDOWS_BUILD_DIR NATIVE_BUILD_DIR
# Renders that must not change by a single byte, checked against the SHA-256 list beside this
# script: `ombrix render` of the shared songs, the demo and every reference case through the
# module (natively, or with ombrix.exe and IN_OMBRIX.dll under Wine against the same list), and
# the native-rate renders of the reference cases and shared songs by ym2608-native (native only).
# The players run from a fresh folder holding the program, its module and the native build's
# rhythm samples, so that they start from the default settings, and render with --strict: the
# module's own endless replay, cut at the song's first pass. --update writes the list afresh
# from a native build. Without the shared folder beside the checkout it skips (status 77),
# unless CI=true.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
list=$here/checksums.txt
shared=${OMBRIX_SHARED_DIR:-$root/../shared}

mode=check
case "${1:-}" in
  --update) mode=update; shift ;;
  --wine) mode=wine; shift ;;
esac
if { [ "$mode" = wine ] && [ $# -ne 2 ]; } || { [ "$mode" != wine ] && [ $# -ne 1 ]; }; then
  echo "usage: $0 [--update] BUILD_DIR | $0 --wine WINDOWS_BUILD_DIR NATIVE_BUILD_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
native=$build
[ "$mode" = wine ] && native=$(cd "$2" && pwd)

if [ ! -d "$shared/reference/cases" ] || [ ! -d "$shared/music" ]; then
  if [ "${CI:-}" = true ]; then
    echo "check-render-checksums: shared folder missing at $shared" >&2
    exit 1
  fi
  echo "check-render-checksums: shared folder not found at $shared; skipping"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/songs" "$work/player" "$work/out"
cp "$shared"/music/*.s98 "$shared"/reference/cases/*.s98 "$root/examples/demo.s98" "$work/songs/"
cp "$native"/bin/2608_*.WAV "$work/player/"
if [ "$mode" = wine ]; then
  command -v wine >/dev/null || { echo "check-render-checksums: wine is not installed" >&2; exit 1; }
  export WINEDEBUG=-all
  export WINEPREFIX=${WINEPREFIX:-$build/wine-prefix}
  cp "$build/bin/ombrix.exe" "$build/bin/IN_OMBRIX.dll" "$work/player/"
  player=(wine player/ombrix.exe)
else
  cp "$build/bin/ombrix" "$build/bin/in_ombrix.so" "$work/player/"
  player=(player/ombrix)
fi

# One line per render: its SHA-256 and its name.
cd "$work"
for song in songs/*.s98; do
  name=$(basename "$song" .s98)
  "${player[@]}" render --strict "$song" -o "out/$name.wav" >/dev/null 2>"out/$name.log" \
    || { echo "check-render-checksums: render of $name failed: $(cat "out/$name.log")" >&2; exit 1; }
  echo "$(sha256sum <"out/$name.wav" | cut -d' ' -f1)  render/$name.wav"
done >sums.txt
if [ "$mode" != wine ]; then
  for song in songs/*.s98; do
    name=$(basename "$song" .s98)
    [ "$name" = demo ] && continue
    "$build/bin/ym2608-native" "$song" "out/$name"
    for part in fm ssg mix; do
      echo "$(sha256sum <"out/$name.$part.wav" | cut -d' ' -f1)  native/$name.$part.wav"
    done
  done >>sums.txt
fi

if [ "$mode" = update ]; then
  sort -k2 sums.txt >"$list"
  echo "check-render-checksums: wrote $(wc -l <"$list") checksums to $list"
  exit 0
fi
expected=$list
if [ "$mode" = wine ]; then
  grep '  render/' "$list" >expected.txt
  expected=expected.txt
fi
if diff <(sort -k2 "$expected") <(sort -k2 sums.txt) >diff.txt; then
  echo "check-render-checksums: all $(wc -l <sums.txt) renders as listed"
else
  echo "check-render-checksums: renders that differ from the list ('<' listed, '>' now):" >&2
  cat diff.txt >&2
  exit 1
fi
