#!/usr/bin/env bash
# Benchmark, not a test: end-to-end render speed of the demo through `ombrix render` (player,
# module, sequencer and chip together), printed as times real time.
# Usage: bench/demo_render_speed.sh [BUILD_DIR] [RUNS]   (defaults: build, 5 runs)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
player="$build/bin/ombrix"
song="$root/examples/demo.s98"
[ -x "$player" ] || { echo "no player at $player: build first (cmake --build $build)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
length_ms=$("$player" info "$song" | sed -n 's/^length_ms: //p')

times=()
for run in $(seq "$runs"); do
  start=$(date +%s%N)
  "$player" render "$song" -o "$work/demo.wav" 2>/dev/null
  end=$(date +%s%N)
  times+=($(( (end - start) / 1000 )))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
median=${sorted[$(( runs / 2 ))]}
fastest=${sorted[0]}
awk -v ms="$length_ms" -v median="$median" -v fastest="$fastest" -v runs="$runs" 'BEGIN {
  printf "demo render: %.3f s of audio, %d runs\n", ms / 1000, runs
  printf "  median %.3f s wall: %.1f x real time\n", median / 1e6, ms * 1000 / median
  printf "  fastest %.3f s wall: %.1f x real time\n", fastest / 1e6, ms * 1000 / fastest
}'
