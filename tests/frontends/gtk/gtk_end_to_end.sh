#!/usr/bin/env bash
# The real program on a virtual display with a window manager, driven as a user
# would: type the demo install's folder, a champion and a skin number, click
# 皮肤包制作, close the message, check the pack; a second build with other
# texts; then close the window.
#   gtk_end_to_end.sh BUILD_DIR SOURCE_DIR   (run under with-xvfb.sh --wm)
# Leaves a screenshot of the window and its closing message in
# BUILD_DIR/window.png.
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
program="$build/skinpack"

for tool in xdotool xprop xwininfo unzip python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
# ImageMagick's import, also where only its versioned name is installed.
import_tool=$(command -v import || command -v import-im6.q16 || true)
[ -n "$import_tool" ] || { echo "FAIL: import is missing (scripts/install-deps.sh)" >&2; exit 1; }

scratch=$(mktemp -d)
program_pid=""
cleanup() {
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then kill "$program_pid"; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  "$import_tool" -window root "$build/window.png" 2>/dev/null || true
  echo "--- program output" >&2
  cat "$scratch/program.log" >&2 || true
  exit 1
}

# Waits (up to 60 s) for a visible window matching the xdotool search arguments.
wait_for_window() {
  local found
  for _ in $(seq 600); do
    found=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n 1 || true)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.1
  done
  return 1
}

# The client area's origin on the screen and its size: X Y WIDTH HEIGHT.
# (xdotool's own geometry and --window offsets count the frame twice under a
# reparenting window manager.)
read_geometry() {
  local info
  info=$(xwininfo -id "$window")
  X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  WIDTH=$(sed -n 's/.*Width: *//p' <<<"$info")
  HEIGHT=$(sed -n 's/.*Height: *//p' <<<"$info")
}

# Clicks at a point of the main window's client area.
click_at() {
  xdotool mousemove --sync "$((X + $1))" "$((Y + $2))"
  sleep 0.3
  xdotool click 1
  sleep 0.2
}

# Clicks into the entry at a point of the client area and replaces its text.
type_into() {
  click_at "$1" "$2"
  xdotool key --clearmodifiers ctrl+a BackSpace
  xdotool type --delay 20 -- "$3"
}

# Fills in the three boxes (positions inside the controls of the layout),
# clicks the make button and waits for the message. Prints the message's id.
make_pack() {
  type_into 40 40 "$1"     # GameFolderEdit at 24,24 248x32
  type_into 80 90 "$2"     # ChampionEdit at 64,80 80x20
  type_into 80 122 "$3"    # SkinNumberEdit at 64,112 80x20: runs the lookup
  click_at 104 152         # MakePackButton at 64,136 80x32
  wait_for_window --name '^信息：$' || fail "no message after the click ($2 $3)"
}

close_message() {
  xdotool windowactivate --sync "$1" key Return
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name '^信息：$' >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "the message did not close"
}

# The first line of a packed file: the demo install writes its origin there.
origin_of() {
  unzip -p "$pack" "$1" | head -n 1
}

install=$(python3 "$source_dir/scripts/make-demo-install.py" "$scratch")
pack="$install/Game/skinbase.zip"
# The folder is typed through an ASCII link to the install (英雄联盟): xdotool
# types a character missing from the keyboard map by remapping a key for a
# moment, and a busy program may read the key after the map is restored.
ln -s "$install" "$scratch/game"
mkdir -p "$scratch/tmp"
export TMPDIR="$scratch/tmp"
export LANG=C.UTF-8
# The remembered game folder goes to a settings file of this run alone.
export XDG_CONFIG_HOME="$scratch/config"

"$program" >"$scratch/program.log" 2>&1 &
program_pid=$!

window=$(wait_for_window --classname '^skinpack$') || fail "the window did not appear"
xdotool windowactivate --sync "$window"

# The frame adds to the client area up to the outer size of 620 x 440, centred
# on the 1024 x 768 screen (the frame's corner at 202,164); the window fits
# itself once the frame is known, so give it a moment.
for _ in $(seq 50); do
  read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS |
                                    sed 's/.*= //; s/,/ /g')
  read_geometry
  outer="$((WIDTH + left + right))x$((HEIGHT + top + bottom))"
  corner="$((X - left)),$((Y - top))"
  [ "$outer,$corner" = "620x440,202,164" ] && break
  sleep 0.1
done
[ "$outer" = "620x440" ] || fail "outer size $outer, expected 620x440"
[ "$corner" = "202,164" ] || fail "the window's corner is at $corner, expected 202,164"
# The window manager offers neither maximise nor resize, but close.
actions=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
case "$actions" in
  *MAXIMIZE* | *ACTION_RESIZE*) fail "the window can be maximised or resized: $actions" ;;
esac
case "$actions" in
  *ACTION_CLOSE*) ;;
  *) fail "the window has no close action: $actions" ;;
esac
[ -z "$(xdotool getwindowname "$window")" ] || fail "the title is not empty"

# Clicks that come while the window is still being placed land on the wrong
# control: wait until its place has held for a second, with the pointer in it.
xdotool mousemove --sync "$((X + 290))" "$((Y + 220))"
settled=0
last=""
for _ in $(seq 100); do
  now=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left [XY]: *//p' | tr '\n' ,)
  if [ "$now" = "$last" ]; then settled=$((settled + 1)); else settled=0; fi
  last=$now
  [ "$settled" -ge 5 ] && break
  sleep 0.2
done
[ "$now" = "$X,$Y," ] || fail "the window moved from $X,$Y to $now"

# First build: a champion other than the initial Jinx, through the hinted
# archives.
dialog=$(make_pack "$scratch/game/" "Zyra" "1")
[ -f "$pack" ] || fail "no pack at $pack after the first build"
[ "$(origin_of DATA/Characters/Zyra/Skins/Base/Base.inibin)" = \
  "skinpack demo Characters.zip:DATA/Characters/Zyra/Skins/Skin01/Skin01.inibin" ] ||
  fail "the first pack does not hold Zyra's skin 1: $(unzip -Z1 "$pack" | head -n 20)"
close_message "$dialog"

# Second build: skin 2 of Jinx. The button must work again after the message.
dialog=$(make_pack "$scratch/game/" "Jinx" "2")
# The message beside the window, so that the screenshot shows both.
xdotool windowmove --sync "$dialog" 24 24 || true
sleep 0.5
"$import_tool" -window root "$build/window.png"

[ "$(origin_of DATA/Characters/Jinx/Skins/Base/Base.inibin)" = \
  "skinpack demo Characters.zip:DATA/Characters/Jinx/Skins/Skin02/Skin02.inibin" ] ||
  fail "the second pack does not hold Jinx's skin 2"
case "$(origin_of DATA/Sounds/Wwise/SFX/Characters/Jinx/Skins/Base/Jinx_Base_SFX_audio.bnk)" in
  *Skin02/Jinx_Skin02_SFX_audio.bnk) ;;
  *) fail "the pack's SFX bank is not skin 2's" ;;
esac

# The same texts given to the command line make the same pack (the second
# build adds to the first's archive, as the archiver's add command does).
reference=$(python3 "$source_dir/scripts/make-demo-install.py" "$scratch/reference")
for texts in "Zyra 1" "Jinx 2"; do
  read -r champion skin <<<"$texts"
  TMPDIR="$scratch/tmp" "$build/skinpack-cli" --game-folder="$reference/" \
    --champion="$champion" --skin="$skin" >"$scratch/cli.log" 2>&1 ||
    fail "skinpack-cli failed: $(cat "$scratch/cli.log")"
done
diff <(unzip -Z1 "$reference/Game/skinbase.zip" | sort) <(unzip -Z1 "$pack" | sort) ||
  fail "the window's pack differs from the command line's"
echo "--- pack entries"
unzip -Z1 "$pack"

close_message "$dialog"

# A player who knows the champion by the Chinese name its skins end with. The
# characters go in through GTK's own Unicode entry (Ctrl+Shift+U, the code,
# space): xdotool cannot type a character the keyboard map lacks reliably.
click_at 80 90               # ChampionEdit
xdotool key --clearmodifiers ctrl+a BackSpace
for code in 91d1 514b 4e1d; do  # 金 克 丝
  xdotool key --clearmodifiers ctrl+shift+u
  xdotool type --delay 20 "$code"
  xdotool key space
done
type_into 80 122 "1"
click_at 104 152
dialog=$(wait_for_window --name '^信息：$') || fail "no message after the click (金克丝 1)"
"$import_tool" -window root "$build/window-chinese-name.png"
close_message "$dialog"
[ "$(origin_of DATA/Characters/Jinx/Skins/Base/Base.inibin)" = \
  "skinpack demo Characters.zip:DATA/Characters/Jinx/Skins/Skin01/Skin01.inibin" ] ||
  fail "金克丝 1 did not build Jinx's skin 1"

# The search over every skin: the second of Jinx's lines fills the boxes, and
# Enter in the skin number box builds it.
type_into 400 36 "jinx"      # SearchEdit at 356,24 240x24
sleep 0.5
click_at 400 89              # SkinList at 356,56: the second line
sleep 0.5
click_at 80 122              # SkinNumberEdit
xdotool key Return
dialog=$(wait_for_window --name '^信息：$') || fail "Enter in the skin number box built nothing"
close_message "$dialog"
[ "$(origin_of DATA/Characters/Jinx/Skins/Base/Base.inibin)" = \
  "skinpack demo Characters.zip:DATA/Characters/Jinx/Skins/Skin02/Skin02.inibin" ] ||
  fail "the skin chosen in the search list was not built"
sleep 0.5
"$import_tool" -window root "$build/window-search.png"

# What the pack holds, Jinx first: take her out with the remove button and a Yes.
click_at 100 215             # InstalledList at 24,204: the first line
click_at 64 373              # RemoveButton at 24,358 80x30
question=$(wait_for_window --name '^信息：$') || fail "removing asked nothing"
xdotool windowactivate --sync "$question" key --clearmodifiers alt+y
dialog=""
for _ in $(seq 300); do
  dialog=$(xdotool search --onlyvisible --name '^信息：$' 2>/dev/null | grep -vx "$question" | head -n 1 || true)
  [ -n "$dialog" ] && break
  sleep 0.1
done
[ -n "$dialog" ] || fail "no message after the removal"
close_message "$dialog"
left=$(unzip -Z1 "$pack")
if grep -q '^DATA/Characters/Jinx/' <<<"$left"; then
  fail "Jinx is still in the pack after the removal"
fi
grep -q '^DATA/Characters/Zyra/' <<<"$left" || fail "the removal took Zyra too"

# Closing the window ends the program normally.
xdotool windowactivate --sync "$window" key alt+F4
for _ in $(seq 300); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end after its window was closed"
status=0
wait "$program_pid" || status=$?
program_pid=""
[ "$status" = 0 ] || fail "the program ended with status $status"
[ -s "$scratch/program.log" ] && { echo "--- program output"; cat "$scratch/program.log"; }
echo "PASS: the window made both packs; screenshot in $build/window.png"
