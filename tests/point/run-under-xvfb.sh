#!/bin/sh
# Runs a GL test binary on a private X server, so it gets a real OpenGL context (Mesa) without
# touching any display of the machine. A skipped test fails the run: on this server every GL
# test must really run.
set -u

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "run-under-xvfb: Xvfb is not installed" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT INT TERM

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=$(head -n 1 <"$work/display")
if [ -z "$display" ]; then
    echo "run-under-xvfb: Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi

export DISPLAY=":$display"
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

if command -v dbus-run-session >/dev/null 2>&1; then
    dbus-run-session -- "$@" >"$work/out.log" 2>&1
else
    "$@" >"$work/out.log" 2>&1
fi
status=$?
. "$(dirname "$0")/../support/every-test-ran.sh"
every_test_ran run-under-xvfb "$status" "$work/out.log" "a GL test was skipped; under Xvfb that counts as a failure"
