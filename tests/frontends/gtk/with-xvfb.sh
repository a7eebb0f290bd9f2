#!/usr/bin/env bash
# Runs a command on a private virtual display: with-xvfb.sh [--wm] command...
# Xvfb picks a free display number itself (-displayfd), so tests running in
# parallel never share or race for one. --wm also starts a window manager, for
# tests that need window frames, activation and the close button.
set -euo pipefail

with_wm=0
if [ "${1:-}" = "--wm" ]; then
  with_wm=1
  shift
fi

for tool in Xvfb xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "with-xvfb: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

scratch=$(mktemp -d)
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
read -r -t 30 display_number <"$scratch/display" || {
  echo "with-xvfb: Xvfb did not start" >&2
  cat "$scratch/xvfb.log" >&2
  exit 1
}
export DISPLAY=":$display_number"

# Fonts of our own choosing, so that screenshots look alike on every machine
# (one with a missing or partial fontconfig setup picks a serif for "Sans").
if [ -z "${FONTCONFIG_FILE:-}" ]; then
  cat >"$scratch/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <cachedir>$scratch/fontconfig-cache</cachedir>
  <alias><family>Sans</family>
    <prefer><family>DejaVu Sans</family><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias><family>sans-serif</family>
    <prefer><family>DejaVu Sans</family><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias><family>Monospace</family>
    <prefer><family>DejaVu Sans Mono</family><family>WenQuanYi Micro Hei</family></prefer></alias>
</fontconfig>
CONF
  export FONTCONFIG_FILE="$scratch/fonts.conf"
fi
unset WAYLAND_DISPLAY
# GTK looks for the accessibility bus otherwise and warns when there is none.
export NO_AT_BRIDGE=1

if [ "$with_wm" = 1 ]; then
  command -v openbox >/dev/null || { echo "with-xvfb: openbox is missing (scripts/install-deps.sh)" >&2; exit 1; }
  # Its own settings, so that the run does not depend on the machine's: a
  # common theme, click to focus, Alt+F4 and the close button close.
  cat >"$scratch/openbox.xml" <<'CONF'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <theme><name>Clearlooks</name><titleLayout>NLIMC</titleLayout></theme>
  <desktops><number>1</number></desktops>
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
  </keyboard>
  <mouse>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Titlebar">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
    </context>
    <context name="Close">
      <mousebind button="Left" action="Click"><action name="Close"/></mousebind>
    </context>
    <context name="Iconify">
      <mousebind button="Left" action="Click"><action name="Iconify"/></mousebind>
    </context>
    <context name="Maximize">
      <mousebind button="Left" action="Click"><action name="ToggleMaximize"/></mousebind>
    </context>
  </mouse>
</openbox_config>
CONF
  openbox --sm-disable --config-file "$scratch/openbox.xml" >"$scratch/wm.log" 2>&1 &
  wm_pid=$!
  # Ready once it has announced what it supports on the root window.
  wm_ready=0
  for _ in $(seq 300); do
    if xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW; then
      wm_ready=1
      break
    fi
    sleep 0.1
  done
  [ "$wm_ready" = 1 ] || { echo "with-xvfb: the window manager did not start" >&2; cat "$scratch/wm.log" >&2; exit 1; }
fi

"$@"
