#!/usr/bin/env bash
# Makes the Windows release package dist/skinpack-VERSION-win32.zip:
#   skinpack.exe, skinpack-cli.exe   the programs, stripped (Lzma.dll travels inside them)
#   使用说明.txt                     how to use them (GBK, CR LF)
#   SHA256SUMS                       the SHA-256 of each file above
# VERSION is the one the programs carry: the repository's tag, else its
# commit, as the build looked it up.
#   scripts/package-windows.sh            builds first (scripts/build-windows.sh)
#   scripts/package-windows.sh --no-build packages build-win32/ as it stands
# Prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-win32
if [ "${1:-}" != "--no-build" ]; then
  scripts/build-windows.sh >&2
fi
for program in skinpack.exe skinpack-cli.exe; do
  [ -f "$build/$program" ] || { echo "package-windows: $build/$program is missing" >&2; exit 1; }
done
version=$(sed -n 's/^#define SKINPACK_VERSION_TEXT "\(.*\)"$/\1/p' "$build/version/skinpack_version.h")
[ -n "$version" ] || { echo "package-windows: no version in $build/version/" >&2; exit 1; }

mkdir -p "$root/dist"
package=$root/dist/skinpack-$version-win32.zip
# The package is put together in a folder of its own, made and removed here.
staging=$(mktemp -d "$root/dist/.staging.XXXXXX")
trap 'rm -rf -- "$staging"' EXIT
cp "$build/skinpack.exe" "$build/skinpack-cli.exe" "$staging/"
# Users get no symbols or debug sections. The build links its Release programs
# stripped already (and the Lzma.dll they carry); this also holds for a build
# folder configured otherwise.
i686-w64-mingw32-strip --strip-all "$staging/skinpack.exe" "$staging/skinpack-cli.exe"
sed "s/@VERSION@/$version/" packaging/windows/readme-zh.txt | sed 's/$/\r/' |
  iconv -f UTF-8 -t GBK >"$staging/使用说明.txt"
(cd "$staging" && sha256sum skinpack.exe skinpack-cli.exe 使用说明.txt >SHA256SUMS)
rm -f "$package"
# Python's zipfile flags the Chinese name as UTF-8, which every unzip tool and
# Windows' own read right.
python3 - "$staging" "$package" <<'PY'
import os, sys, zipfile
staging, package = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(package + ".part", "w", zipfile.ZIP_DEFLATED) as archive:
    for name in ["skinpack.exe", "skinpack-cli.exe", "使用说明.txt", "SHA256SUMS"]:
        archive.write(os.path.join(staging, name), name)
os.replace(package + ".part", package)
PY
echo "$package"
