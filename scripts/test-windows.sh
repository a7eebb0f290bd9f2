#!/usr/bin/env bash
# Builds the Windows program (scripts/build-windows.sh) and runs its tests under
# Wine on a virtual display: the cross-compiled unit tests, the real window
# driven from outside on a demo game install, start-up, and a screenshot saved
# as build-win32/window.png.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)
out=$PWD/build-win32
mkdir -p "$out"
if ! scripts/build-windows.sh >"$out/build.log" 2>&1; then
  tail -n 60 "$out/build.log"
  echo "test-windows: the Windows build failed (whole log: build-win32/build.log)" >&2
  exit 1
fi

# The locales the window is tested under.
ensure_locale() {
  local name=$1 input=$2 charmap=$3
  locale -a 2>/dev/null | grep -qix "$(echo "$name" | sed 's/UTF-8/utf8/I')" ||
    localedef -i "$input" -f "$charmap" "$name" 2>/dev/null ||
    sudo localedef -i "$input" -f "$charmap" "$name"
}
ensure_locale zh_CN.GBK zh_CN GBK
ensure_locale zh_CN.UTF-8 zh_CN UTF-8
ensure_locale en_US.UTF-8 en_US UTF-8

# A throwaway 32-bit prefix of our own, made once per build folder. The virtual
# display runs no window manager: Wine manages and frames its windows itself,
# as Windows does, instead of waiting for one.
export WINEPREFIX=$out/wine WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
prepared=$WINEPREFIX/.prepared-with-fonts
if [ ! -f "$prepared" ]; then
  rm -rf "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1
  # Debian's Wine finds its own fonts (fonts-wine: Marlett for the title-bar
  # buttons, Tahoma) only in the prefix's Fonts folder, where a new prefix
  # has none of them.
  cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
  wineserver --wait
  touch "$prepared"
fi

status=0
log=$out/wine-tests.log
# Xvfb picks a free display itself, so parallel runs (or one in a chroot,
# which shares this machine's abstract sockets) never race for a number.
if ! tests/frontends/gtk/with-xvfb.sh \
  python3 tests/win32/windows_suite.py "$out" 2>&1 | tee "$log"; then
  status=1
fi
wineserver --kill 2>/dev/null || true
echo "Windows part of the suite: $(( $(date +%s) - started )) s"
# The count closes the output.
tail -n 1 "$log"
exit $status
