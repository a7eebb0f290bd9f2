#!/usr/bin/env bash
# Installs the Debian packages a build needs, only those that are missing.
# Usage: scripts/install-deps.sh [program] [tests] [windows]
#   program  what ./run.sh needs: the Release build of the Linux programs
#   tests    what ./test.sh adds: GoogleTest, clang with its fuzzing runtimes,
#            the reference zip tools, a virtual display and its tools
#   windows  the MinGW-w64 cross build and Wine
#   native   program and tests together
# Installs with --no-install-recommends, so every package a step needs is
# listed here, also those Debian only recommends (the clang runtimes, Wine's
# own fonts), and every program the scripts and tests run that the smallest
# Debian with apt (only the Essential packages) lacks: Essential are bash,
# coreutils, diffutils, findutils, grep, sed, tar, gzip, util-linux (flock),
# bsdutils (script), libc-bin (iconv, locale, localedef), dpkg; awk comes with
# base-files.
set -euo pipefail

program_packages=(
  build-essential cmake ninja-build pkg-config
  # libzip-dev's CMake package insists on the zip tools being installed.
  libzip-dev zipcmp zipmerge ziptool libdeflate-dev zlib1g-dev libgtk-3-dev
  python3 unzip
  # The version the programs carry: the repository's tag or commit.
  git
  # The window's Chinese texts.
  fonts-wqy-microhei
)
test_packages=(
  libgtest-dev googletest
  # The fuzz targets link AddressSanitizer's and libFuzzer's runtimes, which
  # clang only recommends.
  clang libclang-rt-14-dev
  7zip zip time
  # mount: the full-disk tests' small tmpfs (run as root).
  mount
  xvfb xauth xdotool x11-utils imagemagick locales
  # The window's end-to-end test runs it under a window manager.
  openbox
)
windows_packages=(
  cmake ninja-build python3 dpkg-dev googletest
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev
  libz-mingw-w64-dev
  # Wine's own fonts (Marlett draws the title-bar buttons) and a Chinese one.
  wine wine32:i386 fonts-wine fonts-wqy-microhei
  xvfb xauth x11-utils imagemagick locales
  # chattr: the read-only program folder's check, as root.
  e2fsprogs
)

wanted=()
for group in "${@:-native}"; do
  case "$group" in
    program) wanted+=("${program_packages[@]}") ;;
    tests) wanted+=("${test_packages[@]}") ;;
    native) wanted+=("${program_packages[@]}" "${test_packages[@]}") ;;
    windows) wanted+=("${windows_packages[@]}") ;;
    *) echo "install-deps: unknown group '$group'" >&2; exit 64 ;;
  esac
done

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if printf '%s\n' "${missing[@]}" | grep -q ':i386$'; then
  dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -o DPkg::Lock::Timeout=600 -y -qq --no-install-recommends "${missing[@]}" >/dev/null
