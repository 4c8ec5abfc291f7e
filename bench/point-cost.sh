#!/usr/bin/env bash
# What the shown point costs: starts the launcher with the demo engine under its own X server and
# private home, shows the main window's company in each state in turn and prints the launcher's own
# CPU share (its threads only; the engine runs are child processes and are not counted), the part of
# it spent in the software renderer's threads, and its resident memory.
#
#   bench/point-cost.sh [build folder] [seconds per state]
#
# APPEARANCE=light shows the light appearance; SHOTS=<folder> keeps a screenshot of each state.
# Then, when the bench programs are built, the GUI thread's time for a status of 10 to 10,000
# companies (bin/app_rows_bench; ROWS=0 leaves it out).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${2:-12}
# A change of state moves at the full rate for about four seconds; the figures are of the state after it.
settle=${SETTLE_SECONDS:-8}
app_bin=$build/bin/quorvane
engine=$build/share/quorvane/engine/bin.js
[[ -x $app_bin && -f $engine ]] || { echo "build $build first (quorvane, quorvane_demo_engine)" >&2; exit 1; }

# A private home and X server for this run, and the demo engine (demo …).
source "$root/bench/private-desktop.sh"
tick=$(getconf CLK_TCK)
# utime + stime of the process's own threads, in clock ticks.
ticks() { sed 's/^.*) //' "/proc/$app/stat" | awk '{print $12 + $13}'; }
renderer_ticks() {
    local sum=0 t
    for t in /proc/"$app"/task/*; do
        if grep -q '^llvmpipe\|^softpipe' "$t/comm" 2>/dev/null; then
            sum=$((sum + $(sed 's/^.*) //' "$t/stat" | awk '{print $12 + $13}')))
        fi
    done
    echo "$sum"
}
rss_mb() { awk '/^VmRSS/ {printf "%.0f", $2 / 1024}' "/proc/$app/status"; }

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf '%-26s %10s %14s %8s\n' "shown" "CPU %" "renderer %" "RSS MB"
measure() {
    sleep "$settle"
    if [[ -n ${SHOTS:-} ]]; then
        mkdir -p "$SHOTS"; import -window root "$SHOTS/${1// /-}.png" 2>/dev/null || true
    fi
    local a r b s
    a=$(ticks); r=$(renderer_ticks)
    sleep "$seconds"
    b=$(ticks); s=$(renderer_ticks)
    printf '%-26s %10s %14s %8s\n' "$1" \
        "$(awk -v d=$((b - a)) -v t="$tick" -v w="$seconds" 'BEGIN {printf "%.1f", 100 * d / t / w}')" \
        "$(awk -v d=$((s - r)) -v t="$tick" -v w="$seconds" 'BEGIN {printf "%.1f", 100 * d / t / w}')" \
        "$(rss_mb)"
}

# The demo's state is made before the launcher starts; Demo Bakery runs and is shown first.
demo status
"$app_bin" >"$work/app.log" 2>&1 &
app=$!
sleep 3
walk_states

for w in $(xdotool search --all --onlyvisible --pid "$app" --name . 2>/dev/null); do
    xdotool windowunmap "$w" 2>/dev/null || true
done
measure "window hidden (tray only)"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

if [[ ${ROWS:-1} != 0 && -x $build/bin/app_rows_bench ]]; then
    echo
    echo "The GUI thread after a status of N companies (tray icon, menu, panel, company list and grid watching):"
    "$build/bin/app_rows_bench" 10 100 1000 10000
fi
