#!/usr/bin/env bash
# Benchmark, not a test: what the costliest files the player accepts cost (bench/hostile_songs.cpp
# writes them). Each stream file is rendered endlessly for SECONDS seconds of music (default 10)
# and printed with the median wall time of RUNS renders and the multiple of real time it makes;
# every one is to render at ten times real time or more. The tag file is listed with `ombrix info`.
# Usage: bench/hostile_speed.sh [BUILD_DIR] [RUNS] [SECONDS]   (defaults: build, 3 runs, 10 s)
# OMBRIX_PLAYER names another player to time (an older build, say) on the same files.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
runs=${2:-3}
seconds=${3:-10}
player=${OMBRIX_PLAYER:-$build/bin/ombrix}
writer="$build/bin/write-hostile-songs"
for needed in "$player" "$writer"; do
  [ -x "$needed" ] || { echo "no $needed: build first (cmake --build $build)"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$writer" "$work"

source "$root/bench/median_time.sh"

printf '%-22s %10s %10s %10s\n' file "music s" "wall s" "x real"
for song in dense-writes dense-waits dense-chips looped-instant tiny-tick; do
  wall=$(median_us "$player" render "$work/$song.s98" --loops 0 --seconds "$seconds" \
    --no-progress -o "$work/out.wav")
  awk -v name="$song.s98" -v s="$seconds" -v us="$wall" \
    'BEGIN { printf "%-22s %10.2f %10.3f %10.1f\n", name, s, us / 1e6, s * 1e6 / us }'
done
wall=$(median_us "$player" info "$work/tags-100000.s98")
awk -v us="$wall" 'BEGIN { printf "%-22s %10s %10.3f\n", "tags-100000.s98 (info)", "", us / 1e6 }'
