#!/bin/sh
# Runs a keyring test binary on a private session bus with its own unlocked gnome-keyring, in a
# temporary home, so the real Secret Service is used without touching any keyring of the machine.
# With --no-keyring the bus has no keyring at all (no service can be started on it). A skipped
# test fails the run: here every keyring test must really run.
set -u

mode=present
if [ "${1:-}" = "--no-keyring" ]; then
    mode=missing
    shift
fi
for tool in dbus-run-session gnome-keyring-daemon; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "run-under-keyring: $tool is not installed" >&2
        exit 1
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# QtKeychain takes the Secret Service unless the desktop looks like KDE.
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION KDE_SESSION_VERSION
export QUORVANE_KEYRING_HOME="$HOME" QUORVANE_KEYRING_MODE="$mode"

if [ "$mode" = present ]; then
    # The keyring's password only unlocks this throw-away keyring.
    dbus-run-session -- sh -c \
        'printf %s quorvane-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec "$@"' \
        keyring "$@" >"$work/out.log" 2>&1
else
    cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    dbus-run-session --config-file="$work/bus.conf" -- "$@" >"$work/out.log" 2>&1
fi
status=$?
. "$(dirname "$0")/../support/every-test-ran.sh"
every_test_ran run-under-keyring "$status" "$work/out.log" "a keyring test was skipped; here that counts as a failure"
