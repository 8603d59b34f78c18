#!/usr/bin/env bash
# Checks that the native module file has no thread-local storage: a library loaded with dlopen
# that has some needs it set up for every thread, which the thread sanitizer's runtime does not
# always survive.
set -euo pipefail
module=$1
if readelf -lW "$module" | grep -q '^ *TLS '; then
  echo "$module has a thread-local storage segment:" >&2
  readelf -sW "$module" | grep ' TLS ' >&2 || true
  exit 1
fi
echo "$module has no thread-local storage"
