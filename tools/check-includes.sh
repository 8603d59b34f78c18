#!/usr/bin/env bash
# check-includes.sh [ROOT]: fails when a file of the module includes from a folder that comes
# after its own, or from a folder of the same rank that is not its own. The ranks in order:
#   platform; dsp; the shared cores fm and ssg; the chips (one folder each); song; chip; host;
#   player.
# Two cores never include each other, nor do two chips: what they share lives in a lower rank.
# tools, tests, bench, fuzz and examples stand on top of them all and may include anything. A
# quoted include names a file from the checkout's root ("song/song.h"), or else one beside the
# file.
set -euo pipefail

root=$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)
# One rank a line; the folders of a rank are separated by spaces.
ranks=(
  "platform"
  "dsp"
  "fm ssg"
  "ym2608 ym2151 ym2612 ym2413 opl sn76489"
  "song"
  "chip"
  "host"
  "player"
)

rank_of() {
  local i folder
  for i in "${!ranks[@]}"; do
    for folder in ${ranks[$i]}; do
      [ "$folder" = "$1" ] && { echo "$i"; return; }
    done
  done
  echo "${#ranks[@]}"  # the folders on top, and anything outside the module's folders
}

failures=0
for rank in "${ranks[@]}"; do
  for folder in $rank; do
    [ -d "$root/$folder" ] || continue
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
        theirs=$(rank_of "$target")
        if [ "$theirs" -gt "$own" ]; then
          echo "${file#"$root"/}:$number: includes \"$included\" from $target/, which comes after $folder/"
          failures=$((failures + 1))
        elif [ "$theirs" -eq "$own" ] && [ "$target" != "$folder" ]; then
          echo "${file#"$root"/}:$number: includes \"$included\" from $target/, beside $folder/ in the same rank"
          failures=$((failures + 1))
        fi
      done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
    done < <(find "$root/$folder" -type f \( -name '*.h' -o -name '*.cpp' \))
  done
done

if [ "$failures" -ne 0 ]; then
  echo "check-includes: $failures include(s) reach a later folder or a folder beside their own" >&2
  exit 1
fi
echo "check-includes: every folder includes only from itself and the ranks before it"
