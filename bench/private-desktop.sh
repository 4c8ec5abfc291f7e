# Sourced by the benches that start the launcher: a private home (HOME and its XDG folders) and
# X server for one run, and `demo …`, the demo engine's own commands. Needs $engine; sets $work
# and DISPLAY. The caller keeps its program's process id in $app: the exit ends it and the server
# and removes the home. APPEARANCE=light starts in the light appearance. The caller's `measure
# <what>` is called by walk_states for each state of the main window's company.
work=$(mktemp -d)
xvfb=""
app=""
cleanup() {
    [[ -n $app ]] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null || true
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_STATE_HOME=$work/home/.local/state \
       XDG_DATA_HOME=$work/home/.local/share XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb QUORVANE_ENGINE=$engine
if [[ ${APPEARANCE:-dark} == light ]]; then
    mkdir -p "$XDG_CONFIG_HOME/Quorvane"
    printf '[General]\nlauncherAppearance=light\n' >"$XDG_CONFIG_HOME/Quorvane/Quorvane.conf"
fi

Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")

demo() { node "$engine" "$@" >/dev/null; }

# Runs a line of JavaScript on the demo's state (`state`, with `fs` and `path`) and writes it back.
state_edit() {
    node -e '
const fs = require("fs"), path = require("path");
const file = path.join(process.env.XDG_STATE_HOME, "quorvane-demo", "state.json");
const state = JSON.parse(fs.readFileSync(file, "utf8"));
new Function("state", "fs", "path", process.argv[1])(state, fs, path);
fs.writeFileSync(file, JSON.stringify(state));' "$1"
}

# Shows Demo Bakery, the main window's company, running, starting, stopped and failed in turn.
walk_states() {
    measure "a running company"
    demo stop demo-bakery
    QUORVANE_DEMO_STEP_MS=600000 demo start demo-bakery
    measure "a starting company"
    demo stop demo-bakery
    measure "a stopped company"
    # A failed last start, as the demo keeps it for Demo Garden Centre.
    state_edit '
const bakery = state.companies.find((c) => c.id === "demo-bakery");
const failed = state.companies.find((c) => c.phase === "problem");
Object.assign(bakery, { phase: failed.phase, problem: failed.problem, start: null });'
    measure "a failed company"
}
