#!/usr/bin/env bash
# The main job in one command, from a fresh clone on Debian 12: installs what is missing (as the
# test command does), builds the module, the player and the demo's composer (Release, in
# build/), renders examples/demo.s98 through the module into demo.wav, printing its title and
# length, and draws its spectrogram into build/demo.png. The README shows the same picture as
# the committed demo.png; the demo leaves that one alone, so that a fresh clone stays as it
# was checked out.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
step() { printf '\n==== %s\n' "$*"; }

step "dependencies"
bash tools/install-deps.sh

step "build (Release, build/)"
mkdir -p build
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >build/configure.log 2>&1 \
  || { cat build/configure.log; exit 1; }
cmake --build build -j"$(nproc)" --target ombrix in_ombrix rhythm_kit_files compose

step "render examples/demo.s98 through the module into demo.wav"
# With stderr not a terminal, render prints one summary line: title, length, speed.
build/bin/ombrix render examples/demo.s98 -o demo.wav 2>&1 | cat

step "spectrogram build/demo.png"
title=$(build/bin/ombrix info examples/demo.s98 | sed -n 's/^title: //p')
sox demo.wav -n remix - spectrogram -x 960 -y 400 -z 90 -t "$title" -c "Ombrix, examples/demo.s98" \
  -o build/demo.png
echo "demo.wav and build/demo.png written in $root"
