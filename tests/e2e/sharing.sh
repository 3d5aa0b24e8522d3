#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two real copies of the program sharing one list: in one folder, in two folders that unison
# keeps in step, and in two folders kept in step by a tool that copies the newer list over the
# older and keeps no copy of the one it replaces. Items are added in turn, in quick alternation
# and at the same moment; every item must end up in the list file exactly once, and nothing else
# beside it.
set -euo pipefail
program="$1"

work="$(mktemp -d)"
source "$(dirname "$0")/../../scripts/xvfb.sh"
pids=()
cleanup() {
    for pid in "${pids[@]}" $(cat "$work/copies" 2>/dev/null); do kill "$pid" 2>/dev/null || true; done
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -s "$work/stderr" ] && sed "s/^/copies: /" "$work/stderr" >&2
    sed "s/^/Xvfb: /" "$work/xvfb.log" >&2
    exit 1
}

start_xvfb "$work"

# Starts a copy in a folder and prints its window once shown.
start_in() {
    local before
    before="$(xdotool search --onlyvisible --name '^Wistrel$' 2>/dev/null | sort || true)"
    # Run from within $(...): its output must not hold the substitution open.
    (cd "$1" && exec "$program" >/dev/null 2>>"$work/stderr") &
    local copy=$!
    echo "$copy" >>"$work/copies"
    for _ in $(seq 200); do
        kill -0 "$copy" 2>/dev/null || fail "the copy in $1 ended before its window showed"
        local now
        now="$(xdotool search --onlyvisible --name '^Wistrel$' 2>/dev/null | sort || true)"
        local new
        new="$(comm -13 <(echo "$before") <(echo "$now") | head -n1)"
        if [ -n "$new" ]; then
            sleep 0.3
            echo "$new"
            return
        fi
        sleep 0.05
    done
    fail "no window in $1"
}

# Adds one item through a window: the entry box shows after an Enter only on another key.
declare -A shown
add() {
    local window="$1" item="$2"
    xdotool windowfocus --sync "$window"
    if [ "${shown[$window]:-yes}" = no ]; then
        xdotool key F2
    fi
    xdotool type --delay 15 "$item"
    xdotool key Return
    shown[$window]=no
}

# Every expected item exactly once in the file, and nothing else (waits for sync to settle).
expect_items() {
    local file="$1" count="$2" got
    for _ in $(seq 100); do
        got="$(tr -d '\r' <"$file" | sort)"
        [ "$got" = "$(sort "$work/expected")" ] && return 0
        sleep 0.2
    done
    fail "$file does not hold the $count items once each: $(lost "$file") lost," \
        "$(tr -d '\r' <"$file" | sort | uniq -d | wc -l) doubled"
}

lost() {
    local file="$1"
    comm -23 <(sort "$work/expected") <(tr -d '\r' <"$file" | sort -u) | wc -l
}

# Two copies in one folder.
mkdir "$work/one"
a="$(start_in "$work/one")"
b="$(start_in "$work/one")"
: >"$work/expected"
for i in $(seq 1 8); do
    add "$a" "one-a$i" && echo "one-a$i" >>"$work/expected"
    sleep "0.$((RANDOM % 9 + 1))"
    add "$b" "one-b$i" && echo "one-b$i" >>"$work/expected"
    sleep "0.$((RANDOM % 9 + 1))"
done
# In quick alternation, faster than any reload.
for i in $(seq 1 10); do
    add "$a" "burst-a$i" && echo "burst-a$i" >>"$work/expected"
    add "$b" "burst-b$i" && echo "burst-b$i" >>"$work/expected"
done
expect_items "$work/one/wistrel.txt" 36
echo "one folder: $(wc -l <"$work/expected") items added, $(lost "$work/one/wistrel.txt") lost"
[ "$(ls -A "$work/one" | wc -l)" = 1 ] || fail "files beside the list: $(ls -A "$work/one")"

# Two folders kept in step by a copy of the newer list over the older: a save that tool
# overwrites is merged back in by the copy whose save it was. Both copies add at the same moment.
mkdir -p "$work/newer-a" "$work/newer-b"
: >"$work/newer-a/wistrel.txt"
cp -p "$work/newer-a/wistrel.txt" "$work/newer-b/wistrel.txt"
python3 "$(dirname "$0")/newest_wins.py" "$work/newer-a" "$work/newer-b" >"$work/replicator.log" 2>&1 &
pids+=($!)
na="$(start_in "$work/newer-a")"
nb="$(start_in "$work/newer-b")"
: >"$work/expected"
# Typed into both boxes first, then Entered in each within a moment.
type_only() {
    local window="$1" item="$2"
    xdotool windowfocus --sync "$window"
    [ "${shown[$window]:-yes}" = no ] && xdotool key F2
    xdotool type --delay 15 "$item"
    shown[$window]=no
    echo "$item" >>"$work/expected"
}
# Five rounds of three items each side, typed at the same moments 1.5 s apart: faster than the
# replicator and the folder watch settle, so saves meet files that overwrote earlier ones.
for round in 1 2 3 4 5; do
    for i in 1 2 3; do
        type_only "$na" "newer-$round-a$i"
        type_only "$nb" "newer-$round-b$i"
        xdotool windowfocus --sync "$na" key Return windowfocus --sync "$nb" key Return
        sleep 1.5
    done
    expect_items "$work/newer-a/wistrel.txt" $((6 * round))
    expect_items "$work/newer-b/wistrel.txt" $((6 * round))
    echo "newer over older, round $round: $((6 * round)) items added so far," \
        "$(grep -c copied "$work/replicator.log") copies made," \
        "$(lost "$work/newer-a/wistrel.txt") lost on a, $(lost "$work/newer-b/wistrel.txt") on b"
done
for side in newer-a newer-b; do
    [ "$(ls -A "$work/$side" | wc -l)" = 1 ] || fail "files beside the list: $(ls -A "$work/$side")"
done

# Two folders kept in step by unison, a copy in each.
if ! command -v unison >/dev/null; then
    echo "unison is not installed; skipping the synced folders"
    exit 0
fi
mkdir -p "$work/left" "$work/right" "$work/unison-home"
: >"$work/left/wistrel.txt"
export HOME="$work/unison-home"
unison_args=(-batch -silent -auto -times -confirmbigdel=false -ignore 'Name .wistrel.txt.*')
unison "$work/left" "$work/right" "${unison_args[@]}" >/dev/null 2>&1
unison "$work/left" "$work/right" "${unison_args[@]}" -repeat 1 >"$work/unison.log" 2>&1 &
pids+=($!)
left="$(start_in "$work/left")"
right="$(start_in "$work/right")"
: >"$work/expected"
for i in $(seq 1 4); do
    add "$left" "left$i" && echo "left$i" >>"$work/expected"
    sleep 2
    add "$right" "right$i" && echo "right$i" >>"$work/expected"
    sleep 2
done
expect_items "$work/left/wistrel.txt" 8
expect_items "$work/right/wistrel.txt" 8
echo "unison: 8 items added, $(lost "$work/left/wistrel.txt") lost on the left," \
    "$(lost "$work/right/wistrel.txt") on the right"
echo "sharing passed"
