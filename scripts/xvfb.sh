# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced, not run: start_xvfb WORK starts an X server of its own on whatever display number is
# free, exports DISPLAY once a client can connect, and leaves its process ID in xvfb_pid;
# stop_xvfb ends it and waits until it is gone.
start_xvfb() {
    local attempt
    for attempt in 1 2 3; do
        exec 3>"$1/display"
        # -noreset: the server would otherwise reset when its last client leaves, and a client
        # connecting meanwhile (a program started again after a close) is refused or hangs.
        Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$1/xvfb.log" 2>&1 &
        xvfb_pid=$!
        exec 3>&-
        # A loaded machine with cold caches has been seen to need seconds.
        for _ in $(seq 600); do
            [ -s "$1/display" ] && break
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.05
        done
        if [ -s "$1/display" ]; then
            export DISPLAY=":$(head -n1 "$1/display")"
            # A display number has been seen handed out that no client could then reach (a
            # server on it ending at that moment); such a server is replaced, not used.
            for _ in $(seq 50); do
                xdpyinfo >/dev/null 2>&1 && return 0
                kill -0 "$xvfb_pid" 2>/dev/null || break
                sleep 0.1
            done
        fi
        echo "Xvfb attempt $attempt gave no display a client could reach:" >&2
        cat "$1/xvfb.log" >&2
        stop_xvfb
    done
    return 1
}

stop_xvfb() {
    [ -n "${xvfb_pid:-}" ] || return 0
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
}
