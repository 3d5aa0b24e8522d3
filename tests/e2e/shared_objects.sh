#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Keeps the start honest: once its window is shown, the program may map no shared object that the
# bare window of its two widgets (the yardstick) does not map too. An image format plugin, a
# library of its own or an accessibility bridge pulled in at start would show here.
# Usage: shared_objects.sh PROGRAM YARDSTICK
set -euo pipefail
program="$(realpath "$1")"
yardstick="$(realpath "$2")"

work="$(mktemp -d)"
source "$(dirname "$0")/../../scripts/xvfb.sh"
cleanup() {
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT
start_xvfb "$work"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The shared objects a program has mapped half a second after its window is shown.
mapped() { # PROGRAM
    (cd "$work" && exec "$1" >/dev/null 2>&1) &
    local pid=$!
    for _ in $(seq 200); do
        timeout 5 xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1 && break
        kill -0 "$pid" 2>/dev/null || { echo "FAIL: $1 ended before its window showed" >&2; exit 1; }
        sleep 0.05
    done
    sleep 0.5
    grep -o '/[^ ]*\.so[^ /]*$' "/proc/$pid/maps" | sort -u
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

mapped "$yardstick" >"$work/yardstick.txt"
mapped "$program" >"$work/program.txt"
extra="$(comm -13 "$work/yardstick.txt" "$work/program.txt")"
echo "the program maps $(wc -l <"$work/program.txt") shared objects, the yardstick $(wc -l <"$work/yardstick.txt")"
if [ -n "$extra" ]; then
    echo "FAIL: mapped by the program and not by its widgets alone:" >&2
    echo "$extra" >&2
    exit 1
fi
echo "shared objects passed"
