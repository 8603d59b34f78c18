#!/usr/bin/env bash
# check-includes.sh [ROOT]: fails when a file of the module includes from a folder that comes
# after its own. The folders in order: platform, ym2608, song, chip, host, player; tools,
# tests, bench, fuzz and examples stand on top of them all and may include anything. A quoted
# include names a file from the checkout's root ("song/song.h"), or else one beside the file.
set -euo pipefail

root=$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)
layers=(platform ym2608 song chip host player)

rank_of() {
  local i
  for i in "${!layers[@]}"; do
    [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
  done
  echo "${#layers[@]}"  # the folders on top, and anything outside the module's folders
}

failures=0
for folder in "${layers[@]}"; do
  own=$(rank_of "$folder")
  while IFS= read -r file; do
    while IFS= read -r line; do
      number=${line%%:*}
      included=$(sed -E 's/^[^"]*"([^"]+)".*/\1/' <<<"${line#*:}")
      if [ -f "$root/$included" ]; then
        target=${included%%/*}
      else
        target=$folder  # beside the file
      fi
      if [ "$(rank_of "$target")" -gt "$own" ]; then
        echo "${file#"$root"/}:$number: includes \"$included\" from $target/, which comes after $folder/"
        failures=$((failures + 1))
      fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
  done < <(find "$root/$folder" -type f \( -name '*.h' -o -name '*.cpp' \))
done

if [ "$failures" -ne 0 ]; then
  echo "check-includes: $failures include(s) reach a later folder" >&2
  exit 1
fi
echo "check-includes: every folder includes only from itself and the folders before it"
