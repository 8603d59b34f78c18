#!/usr/bin/env bash
# Runs every fuzz target of BUILD_DIR (configured with -DOMBRIX_FUZZ=ON and clang) for SECONDS
# each, all at once, from seed corpora written afresh by fuzz_seeds, and fails on any crash,
# sanitizer report, leak, hang (an input running past its time-out) or memory blow-up.
#
#   bash fuzz/run-fuzzers.sh BUILD_DIR SECONDS
#
# The test command runs it for 30 s. The longer run, ten minutes a target, keeping what the
# fuzzers find in a corpus of your own between runs:
#
#   OMBRIX_FUZZ_CORPUS=$HOME/ombrix-fuzz-corpus bash fuzz/run-fuzzers.sh build-tests/fuzz 600
#
# Inputs that fail are saved in BUILD_DIR/fuzz-artifacts/; replay one with
#   BUILD_DIR/bin/fuzz_TARGET BUILD_DIR/fuzz-artifacts/TARGET-crash-...
# Set OMBRIX_FUZZ_TARGETS (e.g. "loader chip") to run only some of the targets.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS" >&2
  exit 2
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "$1" && pwd)
seconds=$2
targets=(${OMBRIX_FUZZ_TARGETS:-loader replay song_info rhythm_wav chip fm_model})
corpus=${OMBRIX_FUZZ_CORPUS:-$build/fuzz-corpus}
seeds=$build/fuzz-seeds
artifacts=$build/fuzz-artifacts
logs=$build/fuzz-logs

# Seeds: the stress and leak tests' files, the demo and the shared reference cases when present
# (the YM2608's, and the version 3 files of the other chips' folders).
songs=()
[ -f "$root/examples/demo.s98" ] && songs+=("$root/examples/demo.s98")
for reference in "$root"/../shared/reference/cases/*.s98 "$root"/../shared/reference-*/cases/*.s98; do
  [ -f "$reference" ] && songs+=("$reference")
done
rm -rf "$seeds"
"$build/bin/fuzz_seeds" "$seeds" ${songs[@]+"${songs[@]}"}
# The rhythm kit that the build makes (tools/rhythm-kit) seeds the sample reader too.
for wav in "$build"/bin/2608_*.WAV; do
  [ -f "$wav" ] && cp "$wav" "$seeds/rhythm_wav/"
done
mkdir -p "$artifacts" "$logs"

# A header may ask for an inflate buffer of up to 4 GiB, which the loader is entitled to request.
# Such requests are refused (null) above 256 MiB, as a 32-bit host would refuse them, which keeps
# the fuzzers quick and has them check that a refused allocation comes back as a failed load.
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:max_allocation_size_mb=256:${ASAN_OPTIONS:-}
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}

declare -A pids
for target in "${targets[@]}"; do
  mkdir -p "$corpus/$target"
  # Inputs that once failed, kept in fuzz/regressions/TARGET/: every run starts with them.
  inputs=("$corpus/$target" "$seeds/$target")
  [ -d "$root/fuzz/regressions/$target" ] && inputs+=("$root/fuzz/regressions/$target")
  "$build/bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
    "${inputs[@]}" >"$logs/$target.log" 2>&1 &
  pids[$target]=$!
done

failed=()
for target in "${targets[@]}"; do
  status=0
  wait "${pids[$target]}" || status=$?
  log=$logs/$target.log
  last=$(grep -E '^#[0-9]+.*(cov|ft):' "$log" | tail -n 1 || true)
  execs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}' || true)
  if [ "$status" -ne 0 ] || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$log"; then
    failed+=("$target")
    echo "FAIL fuzz_$target (status $status); log: $log"
    grep -E 'ERROR:|runtime error:|SUMMARY:|Test unit written' "$log" | head -n 20 || true
  else
    echo "ok   fuzz_$target: ${execs:-?} executions; last: ${last:-none}"
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz targets failed: ${failed[*]}"
  exit 1
fi
echo "every fuzz target ran ${seconds} s without a finding"
