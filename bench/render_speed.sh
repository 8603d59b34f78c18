#!/usr/bin/env bash
# Benchmark, not a test: end-to-end speed of `ombrix render` (player, module load and start-up,
# sequencer, chip and WAV writing together) on the shared songs and the demo, or on the songs
# named, printed per song as the median wall time of RUNS renders and the multiple of real time
# it makes, and the median wall time of `ombrix info` on the demo (loading the module, its Init
# and one file's information).
# Usage: bench/render_speed.sh [BUILD_DIR] [RUNS] [SONG.s98...]   (defaults: build, 5 runs)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
shift $(( $# < 2 ? $# : 2 ))
songs=("$@")
[ ${#songs[@]} -gt 0 ] || songs=("$root"/../shared/music/*.s98 "$root/examples/demo.s98")
player="$build/bin/ombrix"
[ -x "$player" ] || { echo "no player at $player: build first (cmake --build $build)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$root/bench/median_time.sh"

printf '%-30s %10s %10s %10s\n' song "music s" "wall s" "x real"
for song in "${songs[@]}"; do
  length_ms=$("$player" info "$song" | sed -n 's/^length_ms: //p')
  wall=$(median_us "$player" render "$song" -o "$work/out.wav")
  awk -v name="$(basename "$song")" -v ms="$length_ms" -v us="$wall" \
    'BEGIN { printf "%-30s %10.2f %10.3f %10.1f\n", name, ms / 1000, us / 1e6, ms * 1000 / us }'
done
info=$(median_us "$player" info "$root/examples/demo.s98")
awk -v us="$info" 'BEGIN { printf "ombrix info (module load, Init, one file): %.1f ms wall\n", us / 1000 }'
