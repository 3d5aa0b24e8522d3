# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced, not run: start_xvfb WORK starts an X server of its own on whatever display number is
# free, exports DISPLAY, and leaves its process ID in xvfb_pid for the caller to end.
start_xvfb() {
    exec 3>"$1/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$1/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    for _ in $(seq 100); do
        [ -s "$1/display" ] && break
        sleep 0.05
    done
    export DISPLAY=":$(head -n1 "$1/display")"
}
