#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the built program in a real X server and works it as a user would, checking the list
# file's bytes after each step.
set -euo pipefail
program="$1"
close_request="$2"

work="$(mktemp -d)"
app_pid=""
source "$(dirname "$0")/../../scripts/xvfb.sh"
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -s "$work/stderr" ] && sed "s/^/program: /" "$work/stderr" >&2
    exit 1
}

# A display of our own, whatever number is free.
start_xvfb "$work"
mkdir -p "$work/cwd"
cd "$work/cwd"

start() {
    "$program" 2>"$work/stderr" &
    app_pid=$!
    window="$(timeout 20 xdotool search --sync --onlyvisible --name '^Wistrel$' | head -n1 || true)"
    [ -n "$window" ] || fail "no window"
    sleep 0.3 # keys sent in the first moments after the window appears can be lost
}

# Sets exit_code once the program has ended.
wait_exit() {
    exit_code=0
    timeout 10 tail --pid="$app_pid" -f /dev/null || fail "the program did not end"
    wait "$app_pid" || exit_code=$?
    app_pid=""
}

expect_file() {
    local expected="$1" actual
    for _ in $(seq 40); do
        actual="$(od -An -c wistrel.txt | tr -s ' ')"
        [ "$actual" = "$(printf '%b' "$expected" | od -An -c | tr -s ' ')" ] && return 0
        sleep 0.05
    done
    fail "list file holds [$actual], expected [$expected]"
}

# Started in an empty folder: an empty list file and the window where it belongs.
start
[ -f wistrel.txt ] || fail "no list file"
[ ! -s wistrel.txt ] || fail "list file not empty"
geometry="$(xdotool getwindowgeometry "$window")"
grep -q "Position: 192,113" <<<"$geometry" || fail "window at: $geometry"
grep -q "Geometry: 698x477" <<<"$geometry" || fail "window size: $geometry"

# A close request ends the program with exit code 0 and writes nothing.
echo "kept" >wistrel.txt
sleep 0.1
"$close_request" "$window"
wait_exit
[ "$exit_code" = 0 ] || fail "exit code $exit_code after a close request"
[ "$(cat wistrel.txt)" = "kept" ] || fail "the list file changed at the close"

# Started through a link of another name, the program takes the link's name for its list file.
ln -s "$program" todo
program="$PWD/todo" start
[ -f todo.txt ] || fail "no todo.txt beside a start as todo: $(ls)"
"$close_request" "$window"
wait_exit
rm todo todo.txt

# Any other name in argv[0] plays no part: the program's own name names the list.
for name in foo -wistrel; do
    (exec -a "$name" "$program" 2>"$work/stderr") &
    app_pid=$!
    window="$(timeout 20 xdotool search --sync --onlyvisible --name '^Wistrel$' | head -n1 || true)"
    [ -n "$window" ] || fail "no window for a start as $name"
    [ ! -e "$name.txt" ] || fail "a start as $name made $name.txt"
    "$close_request" "$window"
    wait_exit
done

# The session's end: the signals a desktop sends at logout, and the window destroyed by another
# program, end the program as a close does, exit code 0, the list untouched.
for end in TERM HUP INT windowclose; do
    start
    if [ "$end" = windowclose ]; then
        xdotool windowclose "$window"
    else
        kill -s "$end" "$app_pid"
    fi
    wait_exit
    [ "$exit_code" = 0 ] || fail "exit code $exit_code after $end"
    [ "$(cat wistrel.txt)" = "kept" ] || fail "the list file changed at $end"
done

[ -f "$(dirname "$0")/e2e_commands.sh" ] && source "$(dirname "$0")/e2e_commands.sh"
echo "e2e passed"
