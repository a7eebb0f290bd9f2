#!/usr/bin/env bash
# Installs the Debian packages a build needs, only those that are missing.
# Usage: scripts/install-deps.sh [native] [windows]
set -euo pipefail

native_packages=(
  build-essential cmake ninja-build pkg-config clang
  # libzip-dev's CMake package insists on the zip tools being installed.
  libzip-dev zipcmp zipmerge ziptool libdeflate-dev zlib1g-dev libgtest-dev googletest
  7zip zip unzip python3 time
  libgtk-3-dev xvfb xauth xdotool x11-utils imagemagick fonts-wqy-microhei locales
  # The window's end-to-end test runs it under a window manager.
  openbox
)
windows_packages=(
  cmake ninja-build python3 dpkg-dev googletest
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev
  libz-mingw-w64-dev
  wine wine32:i386 xvfb xauth x11-utils imagemagick fonts-wqy-microhei locales
)

wanted=()
for group in "${@:-native}"; do
  case "$group" in
    native) wanted+=("${native_packages[@]}") ;;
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
