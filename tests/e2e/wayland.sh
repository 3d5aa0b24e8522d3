#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the built program under a headless Wayland compositor, with no X display at all, and
# checks that Qt chose Wayland, that the window was made and drawn, and that the list file exists.
set -euo pipefail
program="$1"
if ! command -v weston >/dev/null; then
    echo "weston is not installed: no headless compositor to start under" >&2
    exit 77
fi
work="$(mktemp -d)"
weston_pid=""
app_pid=""
trap '[ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null; [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/app.log" ] && tail -n 20 "$work/app.log" >&2
    exit 1
}

mkdir -m 700 "$work/runtime"
mkdir "$work/cwd"
export XDG_RUNTIME_DIR="$work/runtime"
unset DISPLAY
weston --backend=headless-backend.so --socket=wistrel-e2e --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/wistrel-e2e" ] && break
    sleep 0.05
done
[ -S "$XDG_RUNTIME_DIR/wistrel-e2e" ] || fail "the compositor did not start"

cd "$work/cwd"
WAYLAND_DISPLAY=wistrel-e2e XDG_SESSION_TYPE=wayland WAYLAND_DEBUG=client "$program" >"$work/app.log" 2>&1 &
app_pid=$!
for _ in $(seq 100); do
    grep -q 'wl_surface@[0-9]*\.attach' "$work/app.log" 2>/dev/null && break
    sleep 0.05
done
kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
grep -q "libqwayland" "/proc/$app_pid/maps" || fail "Qt did not choose Wayland"
grep -q 'set_title("Wistrel")' "$work/app.log" || fail "no window titled Wistrel"
grep -q 'wl_surface@[0-9]*\.attach' "$work/app.log" || fail "the window was never drawn"
[ -f wistrel.txt ] && [ ! -s wistrel.txt ] || fail "no empty list file"
echo "wayland passed"
