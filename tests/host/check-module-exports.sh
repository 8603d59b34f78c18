#!/usr/bin/env bash
# Checks that the native module file exports one symbol only: winampGetInModule2.
set -euo pipefail
module=$1
exports=$(nm -D --defined-only "$module" | awk '{print $3}' | sort)
if [ "$exports" != "winampGetInModule2" ]; then
  echo "$module exports more than winampGetInModule2:" >&2
  echo "$exports" >&2
  exit 1
fi
echo "$module exports winampGetInModule2 only"
