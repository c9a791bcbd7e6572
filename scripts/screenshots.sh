#!/usr/bin/env bash
# Makes the README's screenshots from the simulated recorder's field season: reads it out with
# ORMALIX under a private virtual screen (Xvfb, openbox, xdotool) and writes the matrix window and
# the wind/temperature window to docs/screenshots/. Needs a built tree (scripts/build.sh) and the
# packages of `scripts/install-deps.sh screenshots`. Not part of the tests: clicks follow the
# window layout, so a changed layout shows in the pictures, not as a failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/shell/main/ORMALIX}
out=$root/docs/screenshots
mkdir -p "$out"
for tool in Xvfb openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh screenshots" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses.
display=99
while [ -e /tmp/.X$display-lock ] || [ -e /tmp/.X11-unix/X$display ]; do display=$((display + 1)); done
export DISPLAY=:$display
Xvfb "$DISPLAY" -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 & pids+=($!)
sleep 1
openbox >"$work/openbox.log" 2>&1 & pids+=($!)
sleep 1

mkdir -p "$work/home" "$work/run" && chmod 700 "$work/run"
HOME=$work/home XDG_RUNTIME_DIR=$work/run ORMALIX_SIMULATOR=recorder ORMALIX_NO_SPLASH=1 \
  "$program" >"$work/program.log" 2>&1 & pids+=($!)
main=$(xdotool search --sync --onlyvisible --name '^ORMALIX$' | head -1)
# A fixed place and size, so the clicks below find the menus.
xdotool windowsize "$main" 1240 840 windowmove "$main" 0 0
sleep 2

click() { xdotool mousemove "$1" "$2" click 1; sleep "${3:-1}"; }
# Answers a dialog that opens when a download is over; its title tells which.
answer() {
  local title=$1 text=$2
  local win
  win=$(xdotool search --sync --onlyvisible --name "$title" | head -1)
  xdotool windowactivate --sync "$win"
  [ -n "$text" ] && xdotool type --delay 20 "$text"
  xdotool key Return
  sleep 2
}

# Measurement results > Load: the recorder joins the new project, the matrix window opens.
click 459 34
click 430 55 4
xdotool key Return  # "Recorder No. ... was added to the database"
sleep 2
answer "Edit Recorder Description" "Span 12, phase L1"
answer "Edit Measurement Description" "One season"
sleep 2
import -window "$main" "$out/matrix.png"

# Window > Close all, then Time history > Wind/Temperature > Load: the window opens alone.
click 222 8
click 248 97 2
click 578 34
click 613 77
click 748 77
answer "Edit Measurement Description" "One season"
sleep 2
click 108 666   # Temperature
click 213 699   # Week
click 86 699    # next page, twice: a whole week
click 86 699 2
import -window "$main" "$out/wind_temperature.png"
echo "wrote $out/matrix.png and $out/wind_temperature.png"
