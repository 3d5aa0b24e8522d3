# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced, not run: start_xvfb WORK starts an X server of its own on whatever display number is
# free, exports DISPLAY, and leaves its process ID in xvfb_pid for the caller to end.
start_xvfb() {
    exec 3>"$1/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$1/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    # A loaded machine with cold caches has been seen to need seconds; without a display every
    # program started after this would abort instead.
    for _ in $(seq 600); do
        [ -s "$1/display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.05
    done
    if [ ! -s "$1/display" ]; then
        echo "Xvfb gave no display:" >&2
        cat "$1/xvfb.log" >&2
        kill "$xvfb_pid" 2>/dev/null
        return 1
    fi
    export DISPLAY=":$(head -n1 "$1/display")"
}
