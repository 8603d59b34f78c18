#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when any is missing.
# As root it runs apt-get; otherwise it prints the apt-get line to run and fails.
set -euo pipefail

packages=(cmake g++ make pkg-config zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
          clang libclang-rt-14-dev g++-mingw-w64-i686 libz-mingw-w64-dev libao-dev sox
          libflac-dev libebur128-dev g++-multilib)
# Wine for the DLL's tests; the i386 libraries for the native 32-bit build of the benchmarks
# (cmake/native-i686.cmake).
i386_packages=(wine wine32:i386 zlib1g-dev:i386 libbenchmark-dev:i386)

missing=()
for package in "${packages[@]}" "${i386_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Missing packages: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Run as root (or install them first):"
  echo "  dpkg --add-architecture i386 && apt-get update && apt-get install -y ${missing[*]}"
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
dpkg --add-architecture i386
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
