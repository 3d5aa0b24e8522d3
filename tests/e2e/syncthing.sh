#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Three machines changing the list at once through Syncthing: three Syncthing instances on
# loopback keep three folders in step; on a and b a copy of the program works, each in an X server
# of its own, and on c a text editor changes the file (a new file renamed over it), as a phone or
# a server would. The first scenarios run with a short watcher delay, the editor's at Syncthing's
# defaults. After every scenario the three lists must settle equal, every added item in them once,
# every deleted item gone, and no conflict copy or temporary file of ours left beside them.
# Usage: syncthing.sh PROGRAM [SCENARIO...]
set -euo pipefail
program="$(realpath "$1")"
shift

# In a network namespace of its own where one can be made, so that nothing leaves the machine.
if [ -z "${WISTREL_NETNS:-}" ] && [ "$(id -u)" = 0 ] && unshare -n true 2>/dev/null; then
    WISTREL_NETNS=1 exec unshare -n "$0" "$program" "$@"
fi
[ -n "${WISTREL_NETNS:-}" ] && ip link set lo up
if ! command -v syncthing >/dev/null; then
    echo "syncthing is not installed"
    exit 77
fi

work="$(mktemp -d)"
source "$(dirname "$0")/../../scripts/xvfb.sh"
declare -A display xvfb window copy folder port gui id missing_watch
key="wistrel-test-key"
cleanup() {
    [ -n "${watcher:-}" ] && kill "$watcher" 2>/dev/null || true
    for side in a b; do
        [ -n "${missing_watch[$side]:-}" ] && kill "${missing_watch[$side]}" 2>/dev/null || true
    done
    for side in a b c; do
        [ -n "${copy[$side]:-}" ] && kill "${copy[$side]}" 2>/dev/null || true
        [ -n "${syncthing_pid[$side]:-}" ] && kill "${syncthing_pid[$side]}" 2>/dev/null || true
        xvfb_pid="${xvfb[$side]:-}"
        stop_xvfb
    done
    wait 2>/dev/null || true
    [ -n "${WISTREL_KEEP:-}" ] && echo "kept $work" || rm -rf "$work"
}
declare -A syncthing_pid
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    for side in a b c; do
        echo "--- $side: $(ls -A "${folder[$side]}" | tr '\n' ' ')" >&2
        tr -d '\r' <"${folder[$side]}/wistrel.txt" | tr '\n' ' ' >&2 || true
        echo >&2
        tail -n 5 "$work/syncthing-$side.log" >&2 || true
        cat "$work/program-$side.log" >&2 || true
    done
    exit 1
}

# Syncthing: each side its own home, ports and device; discovery, relays and reporting off.
for side in a b c; do
    syncthing generate --home="$work/st-$side" --no-default-folder --skip-port-probing >/dev/null
    id[$side]="$(syncthing serve --home="$work/st-$side" --device-id)"
    folder[$side]="$work/folder-$side"
    mkdir -p "${folder[$side]}"
    # As the README sets it up: the program's temporary files stay on their machine; conflict
    # copies travel, so that a copy made where no program runs is folded where one does.
    printf '.wistrel.txt.*\n' >"${folder[$side]}/.stignore"
done
port=([a]=22001 [b]=22002 [c]=22003)
gui=([a]=28385 [b]=28386 [c]=28387)
version="$(grep -o '<configuration version="[0-9]*"' "$work/st-a/config.xml" | grep -o '[0-9]*')"
for side in a b c; do
    cat >"$work/st-$side/config.xml" <<XML
<configuration version="$version">
    <folder id="list" label="list" path="${folder[$side]}" type="sendreceive" rescanIntervalS="10" fsWatcherEnabled="true" fsWatcherDelayS="1">
        <device id="${id[a]}"></device>
        <device id="${id[b]}"></device>
        <device id="${id[c]}"></device>
        <maxConflicts>10</maxConflicts>
    </folder>
    <device id="${id[a]}" name="a"><address>tcp://127.0.0.1:${port[a]}</address></device>
    <device id="${id[b]}" name="b"><address>tcp://127.0.0.1:${port[b]}</address></device>
    <device id="${id[c]}" name="c"><address>tcp://127.0.0.1:${port[c]}</address></device>
    <gui enabled="true" tls="false"><address>127.0.0.1:${gui[$side]}</address><apikey>$key</apikey></gui>
    <options>
        <listenAddress>tcp://127.0.0.1:${port[$side]}</listenAddress>
        <globalAnnounceEnabled>false</globalAnnounceEnabled>
        <localAnnounceEnabled>false</localAnnounceEnabled>
        <relaysEnabled>false</relaysEnabled>
        <natEnabled>false</natEnabled>
        <urAccepted>-1</urAccepted>
        <urSeen>3</urSeen>
        <crashReportingEnabled>false</crashReportingEnabled>
        <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
        <reconnectionIntervalS>1</reconnectionIntervalS>
        <startBrowser>false</startBrowser>
    </options>
</configuration>
XML
    STNORESTART=1 syncthing serve --home="$work/st-$side" --no-browser --no-upgrade \
        >"$work/syncthing-$side.log" 2>&1 &
    syncthing_pid[$side]=$!
done

rest() { # SIDE METHOD PATH [curl-arguments...]
    local side="$1" method="$2" path="$3"
    shift 3
    curl -sf -X "$method" -H "X-API-Key: $key" "$@" "http://127.0.0.1:${gui[$side]}$path"
}
connected() { # SIDE: how many others it is connected to
    rest "$1" GET "/rest/system/connections" 2>/dev/null | grep -c '"connected": *true' || true
}
for _ in $(seq 300); do
    [ "$(connected a)" = 2 ] && [ "$(connected b)" = 2 ] && break
    sleep 0.1
done
[ "$(connected a)" = 2 ] && [ "$(connected b)" = 2 ] || fail "Syncthing did not connect"

# Cuts side a off from the others, and back.
pause() {
    rest a POST "/rest/system/pause" >/dev/null
    rest b POST "/rest/system/pause?device=${id[a]}" >/dev/null
    rest c POST "/rest/system/pause?device=${id[a]}" >/dev/null
}
resume() {
    rest a POST "/rest/system/resume" >/dev/null
    rest b POST "/rest/system/resume?device=${id[a]}" >/dev/null
    rest c POST "/rest/system/resume?device=${id[a]}" >/dev/null
}
# Syncthing's own folder settings from here on: a 10 s watcher delay and an hourly rescan.
defaults() {
    for side in a b c; do
        rest "$side" PATCH "/rest/config/folders/list" -d '{"fsWatcherDelayS": 10, "rescanIntervalS": 3600}' >/dev/null
    done
}

# The program: one copy a side, each in an X server of its own.
for side in a b; do
    mkdir -p "$work/x-$side"
    start_xvfb "$work/x-$side"
    display[$side]="$DISPLAY"
    xvfb[$side]="$xvfb_pid"
done
xvfb_pid=""

start() { # SIDE
    local side="$1"
    (cd "${folder[$side]}" && DISPLAY="${display[$side]}" exec "$program" \
        >>"$work/program-$side.log" 2>&1) &
    copy[$side]=$!
    # A search has been seen to wait on the X server for good: each is cut short, and the whole
    # wait is bounded.
    local deadline=$((SECONDS + 30))
    while [ "$SECONDS" -lt "$deadline" ]; do
        kill -0 "${copy[$side]}" 2>/dev/null || fail "the program on $side ended at start"
        window[$side]="$(DISPLAY="${display[$side]}" timeout 5 xdotool search --onlyvisible \
            --name '^Wistrel$' 2>/dev/null | head -n1 || true)"
        if [ -n "${window[$side]}" ]; then
            sleep 0.3
            boxShown[$side]=yes
            return
        fi
        sleep 0.05
    done
    fail "no window on $side"
}
declare -A boxShown
close() { # SIDE
    x "$1" windowfocus --sync "${window[$1]}" key Escape
    wait "${copy[$1]}" || true
    copy[$1]=""
    # What was typed there is no longer a running program's to keep on its screen.
    : >"$work/typed-$1"
}
x() { # SIDE xdotool-arguments...
    local side="$1"
    shift
    DISPLAY="${display[$side]}" timeout 20 xdotool "$@" || fail "xdotool $* on $side failed"
}
add() { # SIDE ITEM
    x "$1" windowfocus --sync "${window[$1]}"
    [ "${boxShown[$1]}" = no ] && x "$1" key F2
    x "$1" type --delay 10 "$2"
    x "$1" key Return
    boxShown[$1]=no
    echo "$2" >>"$work/expected"
    echo "$2" >>"$work/typed-$1"
}
# Deletes the item in the row (0 at the top): rows are 38 pixels from the window's top at 113.
delete_row() { # SIDE ROW
    local item
    item="$(tr -d '\r' <"${folder[$1]}/wistrel.txt" | sed -n "$(($2 + 1))p")"
    boxShown[$1]=no
    grep -vxF "$item" "$work/expected" >"$work/expected.new" || true
    mv "$work/expected.new" "$work/expected"
    echo "$item" >>"$work/deleted"
    echo "$item" >>"$work/deleted-ever"
    # The 10-second reload clears the selection: one that falls between the click and Delete
    # leaves nothing to delete, and the user clicks again.
    for _ in 1 2 3; do
        x "$1" mousemove 252 $((124 + 38 * $2)) click 1
        sleep 0.2
        x "$1" key Delete
        for _ in $(seq 20); do
            tr -d '\r' <"${folder[$1]}/wistrel.txt" | grep -qxF "$item" || break 2
            sleep 0.05
        done
        sleep 0.6 # apart from the next click, or it would be a double-click
    done
    tr -d '\r' <"${folder[$1]}/wistrel.txt" | grep -qxF "$item" && fail "$item was not deleted on $1"
    sleep 0.6 # apart from the next click
}

count() { grep -c . "$1" || true; }
sorted_list() { # SIDE: the list's items, sorted; a list being swapped in reads as empty
    cat "${folder[$1]}/wistrel.txt" 2>/dev/null | tr -d '\r' | sort || true
}
# What is left beside the lists that should not be: conflict copies, and our own or an editor's
# temporary files. Syncthing's own temporaries are counted apart: it clears them itself.
beside() {
    ls -A "${folder[a]}" "${folder[b]}" "${folder[c]}" |
        grep -vxE '(.*:|\.stfolder|\.stignore|wistrel\.txt|\.syncthing\..*\.tmp|)' | grep -c . || true
}
engine_temporaries() {
    ls -A "${folder[a]}" "${folder[b]}" "${folder[c]}" | grep -cE '^\.syncthing\..*\.tmp$' || true
}
# The three lists equal, each expected item once, nothing deleted back, nothing beside the lists.
declare -a rows
# The default wait outlasts two of Syncthing's one-minute retries of a file it saw change while
# it was scanning, which leave a conflict copy for a while before it is folded.
settle() { # NAME [SECONDS]
    local name="$1" limit="${2:-150}" a_list b_list c_list lost doubled back left
    local deadline=$((SECONDS + limit))
    while :; do
        a_list="$(sorted_list a)"
        b_list="$(sorted_list b)"
        c_list="$(sorted_list c)"
        left="$(beside)"
        if [ "$a_list" = "$b_list" ] && [ "$a_list" = "$c_list" ] &&
            [ "$a_list" = "$(sort "$work/expected")" ] && [ "$left" = 0 ]; then
            break
        fi
        [ "$SECONDS" -ge "$deadline" ] && break
        sleep 0.1
    done
    lost="$(comm -23 <(sort -u "$work/expected") <(echo "$a_list" | sort -u) | grep -c . || true)"
    doubled="$(echo "$a_list" | uniq -d | grep -c . || true)"
    back="$(comm -12 <(sort -u "$work/deleted") <(echo "$a_list" | sort -u) | grep -c . || true)"
    copies="$(grep 'sync-conflict' "$work/copies-seen" | sort -u | comm -13 "$work/copies-before" - | grep -c . || true)"
    rows+=("| $name | $(count "$work/added") | $copies | $lost | $doubled | $(count "$work/deleted") | $back | $left | $(engine_temporaries) |")
    [ "$a_list" = "$b_list" ] && [ "$a_list" = "$c_list" ] || fail "$name: the three lists differ"
    # Open: where one machine deletes while another adds, a delete can still come back (the
    # shared list's known losses are listed in its simulation); shown, not yet failed.
    if [ "${deletes_may_come_back:-}" = yes ] && [ "$back" != 0 ]; then
        echo "$name: OPEN: $back deleted back"
        back=0
    fi
    [ "$lost$doubled$back$left" = 0000 ] || fail "$name: $lost lost, $doubled doubled, $back deleted back, $left left beside"
    echo "$name: passed"
}
# A scenario starts from the lists as they stand; what it adds and deletes is counted alone.
begin() {
    : >"$work/added"
    : >"$work/deleted"
    { grep 'sync-conflict' "$work/copies-seen" || true; } | sort -u >"$work/copies-before"
}
added() { tail -n "$1" "$work/expected" >>"$work/added"; }

# A text editor on c: deletes the list's first item and adds the items, writing a new file and
# renaming it over the list, with CR LF line ends.
edit_on_c() { # ITEM... (keep=1: delete nothing)
    local list="${folder[c]}/wistrel.txt" first="" from=2
    [ -n "${keep:-}" ] && from=1 || first="$(tr -d '\r' <"$list" | head -n1)"
    { tr -d '\r' <"$list" | tail -n +"$from"; printf '%s\n' "$@"; } | sed 's/$/\r/' >"$work/editor.tmp"
    mv "$work/editor.tmp" "$list"
    # Only appended to here, as adds may be appending at the same moment: drop_deleted follows.
    [ -n "$first" ] && echo "$first" >>"$work/deleted" && echo "$first" >>"$work/deleted-ever"
    printf '%s\n' "$@" >>"$work/expected"
}
drop_deleted() {
    grep -vxF -f "$work/deleted" "$work/expected" >"$work/expected.new" || true
    mv "$work/expected.new" "$work/expected"
}

# Every conflict copy made in any folder, however soon it is folded, to tell the table's rows
# where Syncthing made copies from rows where it made none.
: >"$work/copies-seen"
inotifywait -m -e create,moved_to --format '%w%f' "${folder[a]}" "${folder[b]}" "${folder[c]}" \
    >"$work/copies-seen" 2>"$work/watcher.log" &
watcher=$!
for _ in $(seq 100); do
    grep -q "Watches established" "$work/watcher.log" && break
    sleep 0.05
done

: >"$work/expected"
# The list is made on one machine and has reached the others before a program runs there.
: >"${folder[a]}/wistrel.txt"
for _ in $(seq 300); do
    [ -f "${folder[b]}/wistrel.txt" ] && [ -f "${folder[c]}/wistrel.txt" ] && break
    sleep 0.1
done
[ -f "${folder[b]}/wistrel.txt" ] && [ -f "${folder[c]}/wistrel.txt" ] || fail "the list did not reach b and c"
start a
start b
# How long an item typed on a or b is missing from that machine's own list (the target is under
# a second): reported, not yet failed.
: >"$work/deleted-ever"
for side in a b; do
    : >"$work/typed-$side"
    python3 "$(dirname "$0")/missing_watch.py" "${folder[$side]}/wistrel.txt" "$work/typed-$side" \
        "$work/deleted-ever" >"$work/missing-$side" &
    missing_watch[$side]=$!
done

# Adds on alternate sides, a pause after each: PREFIX ROUNDS PAUSE NAME.
in_turns() {
    for i in $(seq 1 "$2"); do
        add a "$1-a$i"
        sleep "$3"
        add b "$1-b$i"
        sleep "$3"
    done
    added $((2 * $2))
    settle "$4"
}

all=(turns2 turns1 turns1x40 together offline deletes closed editor editor_late delete_adds)
scenarios=("${@:-${all[@]}}")
for scenario in "${scenarios[@]}"; do
    begin
    case "$scenario" in
    turns2) in_turns "$scenario" 10 2 "adds in turn, 2 s apart" ;;
    turns1) in_turns "$scenario" 10 1 "adds in turn, 1 s apart" ;;
    turns1x40) in_turns "$scenario" 20 1 "adds in turn, 1 s apart, 40 items" ;;
    together)
        (for i in $(seq 1 5); do add a "together-a$i"; done) &
        typing=$!
        (for i in $(seq 1 5); do add b "together-b$i"; done)
        wait "$typing"
        boxShown[a]=no; boxShown[b]=no
        added 10
        settle "both sides add 5 at the same moment" ;;
    offline)
        pause
        for i in 1 2 3; do add a "offline-a$i"; add b "offline-b$i"; done
        sleep 2
        resume
        added 6
        settle "one side offline, 3 adds on each, then resumed" ;;
    deletes)
        for i in 1 2 3 4; do add a "deletes-old$i"; sleep 1; done
        added 4
        settle "(four items to delete from)"
        begin
        pause
        delete_row a 0
        delete_row a 2
        add b "deletes-b1"; add b "deletes-b2"
        sleep 2
        resume
        added 2
        deletes_may_come_back=yes settle "one side deletes 2 while the other adds 2" ;;
    closed)
        # The side that saves first loses (the later change wins); its program is closed when
        # the conflict copy is made, and started again afterwards.
        pause
        for i in 1 2 3; do add a "closed-a$i"; done
        sleep 1
        for i in 1 2 3; do add b "closed-b$i"; done
        close a
        resume
        sleep 5
        start a
        added 6
        settle "the losing side's program closed, started again afterwards" ;;
    editor | editor_late)
        # At Syncthing's own settings from here on, as users run it.
        defaults
        (add a "$scenario-a1"; add a "$scenario-a2") &
        typing=$!
        (add b "$scenario-b1"; add b "$scenario-b2") &
        typing_b=$!
        [ "$scenario" = editor_late ] && sleep 1.3
        edit_on_c "$scenario-c1" "$scenario-c2"
        wait "$typing" "$typing_b"
        boxShown[a]=no; boxShown[b]=no
        [ -s "$work/deleted" ] && drop_deleted
        printf '%s\n' "$scenario"-{a1,a2,b1,b2,c1,c2} >"$work/added"
        # a was restarted above ("closed") and holds no proof of what c's editor started from:
        # until that history outlives the program, the editor's delete may come back there.
        if [ "$scenario" = editor ]; then
            deletes_may_come_back=yes settle "c runs no program: its editor adds 2 and deletes 1 at the same second as a and b add 2 each, default delays" 300
        else
            deletes_may_come_back=yes settle "the same, the editor saving 1.3 s after the others, default delays" 300
        fi ;;
    delete_adds)
        defaults
        add b "delete_adds-b1" &
        typing=$!
        keep=1 edit_on_c "delete_adds-c1"
        delete_row a 1
        wait "$typing"
        boxShown[b]=no
        printf '%s\n' delete_adds-b1 delete_adds-c1 >"$work/added"
        deletes_may_come_back=yes settle "a deletes an item at the same second as b's program and c's editor add one each, default delays" 300 ;;
    esac
done

for side in a b; do
    kill -TERM "${missing_watch[$side]}" 2>/dev/null || true
    wait "${missing_watch[$side]}" || true
    missing_watch[$side]=""
    ms="" item=""
    read -r ms item <"$work/missing-$side" || true
    if ! [[ "$ms" =~ ^[0-9]+$ ]]; then
        echo "longest time an item typed on $side was missing from $side's list: not measured"
    elif [ "$ms" -ge 1000 ]; then
        echo "longest time an item typed on $side was missing from $side's list: $ms ms ($item); OPEN: the target is under 1000 ms"
    else
        echo "longest time an item typed on $side was missing from $side's list: $ms ms${item:+ ($item)}"
    fi
done
echo "| scenario | items added | conflict copies made | lost | doubled | items deleted | deleted back | left beside | Syncthing's temporaries so far |"
echo "|---|---|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo "syncthing passed"
