# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced, not run: the steps the Windows tests take with the program's window under Wine, each
# printing what went wrong on stderr and failing when the window does not do as it should.
#   find_window LOG          sets window to the shown window's X id; LOG is printed when none shows
#   enter_item FILE          types "Tea at 5" and Enter; FILE must come to hold it with CR LF
#   quit_by_escape           Escape, after which the window must be gone

find_window() {
    window=""
    for _ in $(seq 300); do
        window="$(xdotool search --onlyvisible --name '^Wistrel$' 2>/dev/null | head -n1 || true)"
        [ -n "$window" ] && return 0
        sleep 0.1
    done
    echo "no window" >&2
    cat "$1" >&2
    return 1
}

enter_item() {
    local bytes=""
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
    sleep 0.5
    xdotool type --delay 50 "Tea at 5"
    xdotool key Return
    for _ in $(seq 50); do
        bytes="$(od -An -tx1 "$1" 2>/dev/null | tr -d ' \n' || true)"
        [ "$bytes" = "54656120617420350d0a" ] && return 0
        sleep 0.1
    done
    echo "$1 holds '$bytes'" >&2
    return 1
}

quit_by_escape() {
    xdotool key Escape
    for _ in $(seq 100); do
        xdotool search --name '^Wistrel$' >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    echo "Escape left the window open" >&2
    return 1
}
