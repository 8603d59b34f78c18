#!/usr/bin/env bash
# Checks the cross-built module: IN_OMBRIX.dll exports exactly winampGetInModule2 and imports
# only Windows system DLLs; under Wine it loads, its export gives the record (version 0x100),
# Init writes plugin.ini beside it with every setting, and with LoopCount=1 it posts the
# end-of-file message to its host's window for a song that has ended and for a missing file.
# Usage: check-dll-exports.sh WIN_BUILD_DIR
set -euo pipefail
build=${1:?usage: check-dll-exports.sh WIN_BUILD_DIR}
bin=$build/bin
dll=$bin/IN_OMBRIX.dll
probe=$bin/in_ombrix_probe.exe
for file in "$dll" "$probe"; do
  [ -f "$file" ] || { echo "missing: $file" >&2; exit 1; }
done

dump=$(i686-w64-mingw32-objdump -p "$dll")

exports=$(printf '%s\n' "$dump" | awk '/\[Ordinal\/Name Pointer\] Table/ {table=1; next}
                                       table && NF == 0 {table=0}
                                       table {print $NF}')
if [ "$exports" != "winampGetInModule2" ]; then
  echo "IN_OMBRIX.dll must export winampGetInModule2 alone; it exports:" >&2
  echo "${exports:-(nothing)}" >&2
  exit 1
fi

system_dll='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|comctl32|winmm|msvcrt|ntdll|ws2_32|version|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$'
imports=$(printf '%s\n' "$dump" | awk '/DLL Name:/ {print $3}')
for name in $imports; do
  if ! printf '%s\n' "$name" | tr 'A-Z' 'a-z' | grep -Eq "$system_dll"; then
    echo "IN_OMBRIX.dll imports $name, which is not a Windows system DLL" >&2
    exit 1
  fi
done
echo "exports: winampGetInModule2; imports: $(echo $imports)"

command -v wine >/dev/null || { echo "wine is not installed" >&2; exit 1; }
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$(cd "$build" && pwd)/wine-prefix}
# No .NET or HTML engine is needed: keep a fresh prefix from offering to install them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
rm -f "$bin/plugin.ini"
(cd "$bin" && wine in_ombrix_probe.exe) | tr -d '\r'
ini=$(tr -d '\r' <"$bin/plugin.ini" 2>/dev/null || true)
keys=$(printf '%s\n' "$ini" | sed -n 's/=.*//p' | tr '\n' ' ')
if [ "$(printf '%s\n' "$ini" | head -1)" != "[OMBRIX]" ] ||
   [ "$keys" != "RhythmWaveFilePath VolumeFM VolumeSSG VolumeRHYTHM VolumeADPCM LoopCount FadeSeconds ReadLaterVersions ExactSeek " ]; then
  echo "Init did not write plugin.ini with every setting in order; it holds:" >&2
  echo "${ini:-(no file)}" >&2
  exit 1
fi
printf '%s\n' "$ini" | grep -q '^RhythmWaveFilePath=.*\\$' ||
  { echo "RhythmWaveFilePath does not end in the folder's separator" >&2; exit 1; }

# A second start with settings of the user's own: they are read and written back as numbers.
printf '[ombrix]\r\nvolumefm=-10\r\nVolumeSSG=abc\r\n' >"$bin/plugin.ini"
(cd "$bin" && wine in_ombrix_probe.exe) >/dev/null
settings=$(tr -d '\r' <"$bin/plugin.ini" | tr 'A-Z' 'a-z' | grep '=' | sort | tr '\n' ' ')
case "$settings" in
  'exactseek=0 fadeseconds=8 loopcount=0 readlaterversions=0 rhythmwavefilepath='*'\ volumeadpcm=0 volumefm=-10 volumerhythm=0 volumessg=0 ') ;;
  *) echo "Init did not keep and complete existing settings; plugin.ini holds:" >&2
     tr -d '\r' <"$bin/plugin.ini" >&2
     exit 1 ;;
esac

# Songs that end: a 100 ms song without a loop (header, ten one-tick waits, an end byte).
song=$bin/probe-end.s98
{ printf 'S980'; printf '\0%.0s' $(seq 16); printf '\x1c\0\0\0\0\0\0\0'
  printf '\xff%.0s' $(seq 10); printf '\xfd'; } >"$song"
printf '[OMBRIX]\r\nLoopCount=1\r\n' >"$bin/plugin.ini"
(cd "$bin" && wine in_ombrix_probe.exe probe-end.s98 no-such-song.s98) | tr -d '\r'
rm -f "$bin/plugin.ini" "$song"
echo "IN_OMBRIX.dll loads under Wine, writes plugin.ini and reports the end of songs"
