#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures Wistrel beside Go For It! (Debian's go-for-it, installed here if missing) on the same
# lists of 0 and 10,000 items: start-up to the first map, peak memory, idle CPU over 30 s and an
# outside change shown. Writes a Markdown table to WORK/peers.txt. Needs DISPLAY and the bench
# build. Usage: peers.sh WORK
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
work="$1"
build="$top/build/bench"
if ! command -v go-for-it >/dev/null; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get install -y -qq --no-install-recommends go-for-it dbus dbus-x11 >/dev/null
fi

# One session bus for every start of the peer, so that its memory is its own.
eval "$(dbus-launch --sh-syntax)"
trap 'kill "$DBUS_SESSION_BUS_PID" 2>/dev/null || true' EXIT

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

for n in 0 10000; do
    peer="$work/peer$n"
    mkdir -p "$peer/config/glib-2.0/settings" "$peer/list" "$peer/wistrel"
    python3 - "$peer/list/todo.txt" "$peer/wistrel/wistrel.txt" "$n" <<'PY'
import random, sys
random.seed(7)
items = [bytes(random.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(random.randint(5, 60)))
         for i in range(int(sys.argv[3]))]
open(sys.argv[1], "wb").write(b"".join(i + b"\n" for i in items))
open(sys.argv[2], "wb").write(b"".join(i + b"\r\n" for i in items))
PY
    : >"$peer/list/done.txt"
    cp "$build/app/wistrel" "$peer/wistrel/"
    write_settings() {
        cat >"$peer/config/glib-2.0/settings/keyfile" <<KEYS
[com/github/jmoerman/go-for-it/settings]
settings-version=1
lists=[('todo-txt', 'bench')]

[com/github/jmoerman/go-for-it/saved-state]
last-loaded-list=('Todo.txt', 'bench')

[com/github/jmoerman/go-for-it/backends/todo-txt]
lists=['bench']

[com/github/jmoerman/go-for-it/backends/todo-txt/bench]
name='Bench'
todo-list-uri='file://$peer/list/todo.txt'
done-list-uri='file://$peer/list/done.txt'
KEYS
    }
    export XDG_CONFIG_HOME="$peer/config" GSETTINGS_BACKEND=keyfile HOME="$peer"
    echo "peers, $n items: start-up and memory..." >&2
    for run in 1 2 3; do
        write_settings
        (cd "$peer/list" && "$build/bench/first_map" 2000 "$(command -v go-for-it)") >>"$peer/gfi-start.txt"
        (cd "$peer/wistrel" && "$build/bench/first_map" 300 ./wistrel) >>"$peer/w-start.txt"
    done
    echo "peers, $n items: idle CPU and an outside change..." >&2
    write_settings
    (cd "$peer/list" && python3 "$top/bench/tick_cpu.py" "$(command -v go-for-it)" 30) >"$peer/gfi-cpu.txt"
    (cd "$peer/wistrel" && python3 "$top/bench/tick_cpu.py" ./wistrel 30) >"$peer/w-cpu.txt"
    write_settings
    # The peer's rows lie between its tool bar and its entry box; ours above the entry box.
    (cd "$peer/list" && "$build/bench/outside_change" todo.txt lf 0 40 360 200 5 \
        "$(command -v go-for-it)" 2>/dev/null) >"$peer/gfi-shown.txt" || true
    (cd "$peer/wistrel" && "$build/bench/outside_change" wistrel.txt crlf 0 0 690 240 5 ./wistrel \
        2>/dev/null) >"$peer/w-shown.txt" || true
    unset XDG_CONFIG_HOME GSETTINGS_BACKEND HOME
done

declare -A start_ms peak_mb cpu shown
{
    echo "| Measure | Wistrel | Go For It! $(dpkg-query -W -f='${Version}' go-for-it) |"
    echo "|---|---|---|"
    for n in 0 10000; do
        peer="$work/peer$n"
        for who in w gfi; do
            start_ms[$n$who]="$(awk '{print $1}' "$peer/$who-start.txt" | median)"
            peak_mb[$n$who]="$(awk '{print $2 / 1024}' "$peer/$who-start.txt" | median)"
            cpu[$n$who]="$(awk '{for (i = 1; i < NF; i++) if ($i == "total_ms") print $(i + 1)}' "$peer/$who-cpu.txt")"
            shown[$n$who]="$(awk '$1 >= 0' "$peer/$who-shown.txt" | median)"
        done
        printf '| Start-up to the window shown, %s items | %.0f ms | %.0f ms |\n' "$n" "${start_ms[${n}w]}" "${start_ms[${n}gfi]}"
        printf '| Peak memory, %s items | %.1f MB | %.1f MB |\n' "$n" "${peak_mb[${n}w]}" "${peak_mb[${n}gfi]}"
        printf '| CPU over 30 s idle (ticks included), %s items | %.0f ms | %.0f ms |\n' "$n" "${cpu[${n}w]}" "${cpu[${n}gfi]}"
        printf '| An outside change shown, %s items, median of 5 | %s ms | %s ms |\n' "$n" "${shown[${n}w]:-none}" "${shown[${n}gfi]:-none}"
    done
} >"$work/peers.txt"
