#!/usr/bin/env bash
# What holds the launcher's resident memory: starts it with the demo engine under its own X server
# and private home, with ten companies (the demo's four and copies of them), shows the main
# window's company in each state in turn and then the grid of all companies, and prints its
# resident memory by kind for each (see smaps-kinds.js): the shared libraries' file pages, Rss and
# the fair share Pss, and the program's own anonymous memory. Then the same for the floor, a bare
# program under the same server (bench/point/PointBodyFloor.cpp): with Qt only, with the
# renderer's compiler library only loaded, and drawing one body with the same renderer.
#
#   bench/memory-map.sh [build folder]
#
# COMPANIES=<n> sets how many companies (at least the demo's four), SETTLE_SECONDS how long each
# state is shown before it is measured, APPEARANCE=light the light appearance, SMAPS_DETAIL=1 adds
# the largest mappings, SHOTS=<folder> keeps a screenshot of each state. SECOND_START=1 measures a
# second start: the launcher runs once first in the same home, so the renderer finds the shader
# it compiled in its cache, as at every start after the first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
settle=${SETTLE_SECONDS:-8}
companies=${COMPANIES:-10}
app_bin=$build/bin/quorvane
floor_bin=$build/bin/point_body_floor
engine=$build/share/quorvane/engine/bin.js
[[ -x $app_bin && -x $floor_bin && -f $engine ]] || {
    echo "build $build first (quorvane, quorvane_demo_engine, point_body_floor)" >&2; exit 1; }

# A private home and X server for this run, and the demo engine (demo …).
source "$root/bench/private-desktop.sh"

measure() {
    sleep "$settle"
    if [[ -n ${SHOTS:-} ]]; then
        mkdir -p "$SHOTS"; import -window root "$SHOTS/${1// /-}.png" 2>/dev/null || true
    fi
    node "$root/bench/smaps-kinds.js" "$app" "$1"
    echo
}

# The demo's state is made before the launcher starts; Demo Bakery runs and is shown first. The
# copies run or stand still like the company they copy, each on ports of its own.
demo status
COMPANIES=$companies state_edit '
const seeded = state.companies.slice();
for (let n = seeded.length + 1; n <= Number(process.env.COMPANIES); ++n) {
  const from = seeded[n % seeded.length];
  const c = JSON.parse(JSON.stringify(from));
  c.id = `demo-copy-${n}`;
  c.name = `Demo Copy ${n}`;
  c.ports = { app: 47200 + 2 * n, studio: 47201 + 2 * n };
  delete c.dir;
  fs.mkdirSync(path.join(process.env.XDG_STATE_HOME, "quorvane-demo", "companies", c.id), { recursive: true });
  state.companies.push(c);
}'
if [[ ${SECOND_START:-0} == 1 ]]; then
    "$app_bin" >"$work/first.log" 2>&1 &
    app=$!
    sleep 10
    kill "$app" && wait "$app" 2>/dev/null || true
fi
"$app_bin" >"$work/app.log" 2>&1 &
app=$!
sleep 3
echo "companies: $companies"
walk_states

# The grid of all companies: its toggle is the title bar's button left of "…", 57 pixels from the
# main window's right edge (the largest window the launcher shows).
main_window=""
largest=0
for w in $(xdotool search --all --onlyvisible --pid "$app" --name . 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if ((WIDTH * HEIGHT > largest)); then largest=$((WIDTH * HEIGHT)); main_window=$w; fi
done
# The question about opening at login holds the other windows until it is answered.
for w in $(xdotool search --all --onlyvisible --pid "$app" --name . 2>/dev/null); do
    if [[ $w != "$main_window" ]]; then
        xdotool windowfocus --sync "$w" key Escape 2>/dev/null || true
    fi
done
if [[ -n $main_window ]]; then
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$main_window")"
    xdotool mousemove --window "$main_window" $((WIDTH - 57)) 25 click 1 mousemove 1000 700
fi
measure "the grid"

for w in $(xdotool search --all --onlyvisible --pid "$app" --name . 2>/dev/null); do
    xdotool windowunmap "$w" 2>/dev/null || true
done
measure "window hidden (tray only)"

# The floor. Each bare program is measured once it has drawn (or loaded) and is waiting.
llvm=$(awk '$6 ~ /libLLVM/ {print $6; exit}' "/proc/$app/maps")
kill "$app" && wait "$app" 2>/dev/null || true
app=""
floor() {
    local label=$1; shift
    "$floor_bin" "$@" >"$work/floor.log" 2>&1 &
    app=$!
    for _ in $(seq 300); do grep -q '^ready' "$work/floor.log" && break; sleep 0.1; done
    sleep 2
    grep -v '^ready' "$work/floor.log" || true
    node "$root/bench/smaps-kinds.js" "$app" "$label"
    echo
    kill "$app" && wait "$app" 2>/dev/null || true
    app=""
}
floor "floor: a bare Qt program" --no-gl
[[ -n $llvm ]] && floor "floor: a bare Qt program that loads $(basename "$llvm")" --no-gl --library "$llvm"
floor "floor: a bare Qt program drawing one body"
