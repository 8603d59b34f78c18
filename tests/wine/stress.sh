#!/usr/bin/env bash
# stress.sh WIN_BUILD_DIR
# The play-control stress test against the cross-built IN_OMBRIX.dll under Wine: builds the
# stress programs for Windows (tests/stress, configured on its own with the same toolchain), runs
# a shorter version of the native stress test, then 1,000 load/play/stop/play/quit/unload cycles
# with the play thread's end checked after Stop and Quit, then the hostile files (bombs, content
# at the bound, an instant of 22 million writes, a device). Fails when any invariant breaks or a
# call hangs.
set -euo pipefail
build=$(cd "${1:?usage: stress.sh WIN_BUILD_DIR}" && pwd)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
bin=$build/bin
[ -f "$bin/IN_OMBRIX.dll" ] || { echo "missing: $bin/IN_OMBRIX.dll" >&2; exit 1; }
command -v wine >/dev/null || { echo "wine is not installed" >&2; exit 1; }

program=$build/stress-program
cmake -S "$root/tests/stress" -B "$program" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >"$program.configure.log" 2>&1 ||
  { cat "$program.configure.log"; exit 1; }
cmake --build "$program" -j"$(nproc)" >"$program.build.log" 2>&1 ||
  { cat "$program.build.log"; exit 1; }

export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$build/wine-prefix}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# The program runs a copy of the module from its own scratch folder, so bin/ stays untouched.
dll=$(winepath -w "$bin/IN_OMBRIX.dll")
wine "$program/play_control_stress.exe" "$dll" --operations 1500 --threads 4 --bound-ms 20000 | tr -d '\r'
wine "$program/load_cycles.exe" "$dll" --cycles 1000 | tr -d '\r'
wine "$program/attack_files.exe" "$dll" | tr -d '\r'
