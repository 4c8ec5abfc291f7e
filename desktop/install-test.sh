#!/usr/bin/env bash
# Installs the build into a fresh folder and checks what a desktop user gets there: the files in
# their places, menu and autostart entries the desktop accepts, and an installed program that
# starts on the engine of its installed resources and quits on SIGTERM.
#   install-test.sh <build folder> <cmake>
set -euo pipefail
build=$1
cmake=${2:-cmake}
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-install-XXXXXX")
pid=
cleanup() {
  [[ -n $pid ]] && kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "install test: $*" >&2; exit 1; }

prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "cmake --install failed"; }

for file in bin/quorvane bin/tesselink bin/quorvane-sc-auth bin/quorvane-key-approval; do
  [[ -x $prefix/$file ]] || fail "$file is missing or not executable"
done
for file in lib/quorvane/quorvane-sk-provider.so share/quorvane/engine/bin.js share/quorvane/engine/lib/site.js \
    share/quorvane/engine/defaults.json share/applications/quorvane.desktop share/icons/hicolor/scalable/apps/quorvane.svg; do
  [[ -f $prefix/$file ]] || fail "$file is missing"
done
for side in 16 24 32 48 64 128 256 512; do
  png=$prefix/share/icons/hicolor/${side}x${side}/apps/quorvane.png
  [[ -f $png ]] || fail "the ${side} px icon is missing"
  # The PNG's header holds its width and height.
  [[ $(od -An -tu1 -j16 -N8 "$png" | tr -s ' ') == " 0 0 $((side / 256)) $((side % 256)) 0 0 $((side / 256)) $((side % 256))" ]] \
    || fail "the ${side} px icon is not ${side} px"
done
grep -q '<circle' "$prefix/share/icons/hicolor/scalable/apps/quorvane.svg" || fail "the SVG icon holds no glyph"

entry=$prefix/share/applications/quorvane.desktop
grep -qx 'Icon=quorvane' "$entry" || fail "the menu entry names no icon"
grep -qx 'Exec=quorvane' "$entry" || fail "the menu entry does not start quorvane"
out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
[[ -z $out ]] || fail "desktop-file-validate warns: $out"
# The entry's name is the application id the program tells Wayland.
grep -q 'setDesktopFileName(QStringLiteral("quorvane"))' "$(dirname "$0")/../app/QuorvaneApp.cpp" \
  || fail "the application id is no longer quorvane"

# The installed program, in a private home, with the demo engine of the installed resources.
home=$work/home
mkdir -p "$home" "$work/run"
chmod 700 "$work/run"
env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen \
  QUORVANE_DEMO_SITE=off "$prefix/bin/quorvane" >"$work/program.log" 2>&1 &
pid=$!
state=$home/.local/state/quorvane-demo/state.json
for _ in $(seq 300); do
  [[ -f $state ]] && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/program.log" >&2; fail "the program ended before it read the engine"; }
  sleep 0.1
done
[[ -f $state ]] || { cat "$work/program.log" >&2; fail "the engine wrote no state within 30 s"; }
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[[ $status -eq 0 ]] || { cat "$work/program.log" >&2; fail "the program quit with $status on SIGTERM"; }
echo "install test: passed"
