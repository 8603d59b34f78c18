#!/usr/bin/env bash
# The test command: installs what is missing, checks that every folder includes only from the
# folders before it, then builds and runs every test of the module — the native suite, the same
# suite under AddressSanitizer + UndefinedBehaviorSanitizer, the threading tests under
# ThreadSanitizer, the Windows DLL cross-built and checked under Wine (its exports, renders
# byte-identical to the native build and to the listed checksums, and the play-control stress
# test), and a short run of every fuzz target. Any failure stops it with a non-zero status.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
builds=${OMBRIX_TEST_BUILD_DIR:-$root/build-tests}
jobs=${OMBRIX_JOBS:-$(nproc)}
fuzz_seconds=${OMBRIX_FUZZ_SECONDS:-30}

step() { printf '\n==== %s\n' "$*"; }

step "dependencies"
bash "$root/tools/install-deps.sh"

step "include order: each folder includes only from itself and the folders before it"
bash "$root/tools/check-includes.sh" "$root"

configure_and_build() {
  local dir=$1; shift
  cmake -S "$root" -B "$builds/$dir" -DOMBRIX_WERROR=ON "$@" >"$builds/$dir.configure.log" 2>&1 \
    || { cat "$builds/$dir.configure.log"; return 1; }
  cmake --build "$builds/$dir" -j"$jobs"
}
mkdir -p "$builds"

step "native build and tests"
configure_and_build native -DCMAKE_BUILD_TYPE=Release
ctest --test-dir "$builds/native" --output-on-failure --no-tests=error -j"$jobs"

step "AddressSanitizer + UndefinedBehaviorSanitizer: whole suite"
configure_and_build asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOMBRIX_BENCH=OFF \
  -DOMBRIX_SANITIZE=address,undefined
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$builds/asan" --output-on-failure --no-tests=error -j"$jobs"

step "ThreadSanitizer: threading tests"
configure_and_build tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOMBRIX_BENCH=OFF \
  -DOMBRIX_SANITIZE=thread
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir "$builds/tsan" --output-on-failure --no-tests=error -L threads -j"$jobs"

step "Windows DLL: cross build and Wine checks"
configure_and_build windows -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"
bash "$root/tests/wine/check-dll-exports.sh" "$builds/windows"
bash "$root/tests/wine/compare-renders.sh" "$builds/native" "$builds/windows"
# Without the shared material the checksum script skips with status 77, as it does under CTest.
bash "$root/tests/renders/check-render-checksums.sh" --wine "$builds/windows" "$builds/native" ||
  [ $? -eq 77 ]
bash "$root/tests/wine/stress.sh" "$builds/windows"

step "fuzz targets, ${fuzz_seconds} s each"
CC=clang CXX=clang++ configure_and_build fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOMBRIX_FUZZ=ON -DOMBRIX_TESTS=OFF -DOMBRIX_BENCH=OFF
bash "$root/fuzz/run-fuzzers.sh" "$builds/fuzz" "$fuzz_seconds"

step "all tests passed"
