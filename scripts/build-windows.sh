#!/usr/bin/env bash
# Cross-compiles the 32-bit Windows program with Debian's MinGW-w64 into build-win32/:
#   build-win32/skinpack.exe      the program (static runtime, Lzma.dll inside)
#   build-win32/skinpack-cli.exe  the command-line front end
#   build-win32/*_tests.exe       the test programs (run them with scripts/test-windows.sh)
# libzip and libdeflate come from Debian's source packages and GoogleTest from
# /usr/src/googletest; all three are built once (in build-win32/third-party/)
# into build-win32/prefix/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-win32
prefix=$out/prefix
# Beside, not inside, the folders CMake makes for our own src/.
third_party=$out/third-party
sources=$third_party/src
toolchain=$root/cmake/toolchain-mingw-i686.cmake
jobs=${SKINPACK_JOBS:-2}

scripts/install-deps.sh windows

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# apt-get source needs deb-src entries. When apt has none, add one for every
# binary entry configured, in whichever file it is. Its output goes to standard
# error: it runs inside fetch_source, whose standard output is a folder name.
ensure_deb_src() {
  if apt-get indextargets 'Created-By: Sources' | grep -q .; then
    return
  fi
  echo "Adding deb-src entries for the configured suites"
  local kind entries
  for kind in list sources; do
    entries=$(python3 scripts/deb-src-entries.py "$kind")
    [ -z "$entries" ] ||
      printf '%s\n' "$entries" | $SUDO tee "/etc/apt/sources.list.d/skinpack-deb-src.$kind" >/dev/null
  done
  $SUDO apt-get update -qq
}

# Unpacks a Debian source package into build-win32/third-party/src/ once;
# prints its folder. The downloaded source files are kept in a cache outside
# the build folder, so a fresh checkout or a wiped build folder does not fetch
# them again.
source_cache=${SKINPACK_SOURCE_CACHE:-${XDG_CACHE_HOME:-${HOME:-/var/tmp}/.cache}/skinpack/debian-sources}
fetch_source() {
  local package=$1 folder dsc
  folder=$(find "$sources" -maxdepth 1 -type d -name "$package-[0-9]*" | sort | tail -n1)
  if [ -z "$folder" ]; then
    dsc=$(find "$source_cache" -maxdepth 1 -name "${package}_*.dsc" 2>/dev/null | sort | tail -n1)
    if [ -z "$dsc" ]; then
      ensure_deb_src >&2
      mkdir -p "$source_cache"
      (cd "$source_cache" && apt-get source --download-only -qq "$package" >/dev/null 2>&1 ||
        apt-get source --download-only "$package" >&2)
      dsc=$(find "$source_cache" -maxdepth 1 -name "${package}_*.dsc" | sort | tail -n1)
    fi
    [ -n "$dsc" ] && (cd "$sources" && dpkg-source -x "$dsc" >/dev/null)
    folder=$(find "$sources" -maxdepth 1 -type d -name "$package-[0-9]*" | sort | tail -n1)
  fi
  [ -n "$folder" ] || { echo "build-windows: no source for $package" >&2; exit 1; }
  echo "$folder"
}

cross_cmake() {
  cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" "$@" >/dev/null
}

mkdir -p "$sources" "$prefix"
zlib_library=/usr/i686-w64-mingw32/lib/libz.a
zlib_include=/usr/i686-w64-mingw32/include

if [ ! -f "$prefix/lib/libzip.a" ]; then
  libzip_source=$(fetch_source libzip)
  echo "Building libzip ($(basename "$libzip_source")) for i686 Windows"
  # Static, zlib only, Windows CNG (bcrypt) for AES; no tools, tests or docs.
  cross_cmake -S "$libzip_source" -B "$third_party/libzip-build" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_DOC=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_WINDOWS_CRYPTO=ON \
    -DZLIB_LIBRARY="$zlib_library" -DZLIB_INCLUDE_DIR="$zlib_include"
  cmake --build "$third_party/libzip-build" -j"$jobs" >/dev/null
  cmake --install "$third_party/libzip-build" >/dev/null
fi

if [ ! -f "$prefix/lib/libdeflate.a" ]; then
  libdeflate_source=$(fetch_source libdeflate)
  echo "Building libdeflate ($(basename "$libdeflate_source")) for i686 Windows"
  if [ -f "$libdeflate_source/CMakeLists.txt" ]; then
    cross_cmake -S "$libdeflate_source" -B "$third_party/libdeflate-build" \
      -DLIBDEFLATE_BUILD_SHARED_LIB=OFF -DLIBDEFLATE_BUILD_GZIP=OFF
    cmake --build "$third_party/libdeflate-build" -j"$jobs" >/dev/null
    cmake --install "$third_party/libdeflate-build" >/dev/null
  else
    rm -rf "$third_party/libdeflate-build"
    cp -r "$libdeflate_source" "$third_party/libdeflate-build"
    # Older releases build with their own Makefile only; for MinGW it names the
    # static library libdeflatestatic.lib.
    make -C "$third_party/libdeflate-build" -j"$jobs" CC=i686-w64-mingw32-gcc-posix \
      AR=i686-w64-mingw32-ar libdeflatestatic.lib >/dev/null
    install -D -m 644 "$third_party/libdeflate-build/libdeflatestatic.lib" "$prefix/lib/libdeflate.a"
    install -D -m 644 "$third_party/libdeflate-build/libdeflate.h" "$prefix/include/libdeflate.h"
  fi
fi

if [ ! -f "$prefix/lib/libgtest.a" ]; then
  echo "Building GoogleTest for i686 Windows"
  cross_cmake -S /usr/src/googletest -B "$third_party/googletest-build" -DBUILD_GMOCK=OFF \
    -Dgtest_disable_pthreads=OFF
  cmake --build "$third_party/googletest-build" -j"$jobs" >/dev/null
  cmake --install "$third_party/googletest-build" >/dev/null
fi

# Test programs are listed when they run (under Wine, by scripts/test-windows.sh),
# not while building.
cmake -S . -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" -DSKINPACK_GTK=OFF \
  -DZLIB_LIBRARY="$zlib_library" -DZLIB_INCLUDE_DIR="$zlib_include" \
  -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >/dev/null
cmake --build "$out" -j"$jobs"
