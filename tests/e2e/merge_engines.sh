#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The merge command called by the engines that call one: unison with its merge preference, and
# git with a merge driver. Both sides change the list before the engine runs; one run must leave
# both sides equal with every item once and every deleted item gone.
# Usage: merge_engines.sh WISTREL-MERGE
set -euo pipefail
merge="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
crlf() { printf '%s\r\n' "$@"; }

# unison: the profile lines the README gives, with the merge command found on PATH.
if command -v unison >/dev/null; then
    export HOME="$work/home"
    mkdir -p "$HOME/.unison" "$work/left" "$work/right" "$work/bin"
    ln -s "$merge" "$work/bin/wistrel-merge"
    cat >"$HOME/.unison/list.prf" <<PRF
root = $work/left
root = $work/right
ignore = Name .wistrel.txt.*
backupcurrent = Name wistrel.txt
merge = Name wistrel.txt -> wistrel-merge 'CURRENTARCHOPT' CURRENT1 CURRENT2 NEW
PRF
    crlf one two three four >"$work/left/wistrel.txt"
    PATH="$work/bin:$PATH" unison list -batch -silent >/dev/null 2>&1 || fail "unison's first run"
    # Both replicas change while unison is not running: left deletes two and adds, right adds.
    crlf one three left-new >"$work/left/wistrel.txt"
    crlf one two three four right-new >"$work/right/wistrel.txt"
    PATH="$work/bin:$PATH" unison list -batch -silent >"$work/unison.log" 2>&1 ||
        { cat "$work/unison.log"; fail "unison did not merge"; }
    expected="$(crlf one three right-new left-new)"
    for side in left right; do
        [ "$(cat "$work/$side/wistrel.txt")" = "$expected" ] ||
            fail "unison: $side holds $(tr -d '\r' <"$work/$side/wistrel.txt" | tr '\n' ' ')"
    done
    # A file both sides made at once has no archive: every item of both.
    crlf x y >"$work/left/other.txt"
    echo "merge = Name other.txt -> wistrel-merge 'CURRENTARCHOPT' CURRENT1 CURRENT2 NEW" \
        >>"$HOME/.unison/list.prf"
    crlf y z >"$work/right/other.txt"
    PATH="$work/bin:$PATH" unison list -batch -silent >"$work/unison.log" 2>&1 ||
        { cat "$work/unison.log"; fail "unison did not merge a new file"; }
    [ "$(cat "$work/left/other.txt")" = "$(crlf x y z)" ] ||
        fail "unison, no archive: $(tr -d '\r' <"$work/left/other.txt" | tr '\n' ' ')"
    cmp -s "$work/left/other.txt" "$work/right/other.txt" || fail "unison, no archive: sides differ"
    echo "unison: merged, both replicas equal"
fi

# git: a merge driver in the repository's config and .gitattributes, as the README gives them.
export GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@example.invalid
export GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@example.invalid
git init -q --bare -b main "$work/origin"
git clone -q "$work/origin" "$work/seed" 2>/dev/null
cd "$work/seed"
echo "wistrel.txt merge=wistrel" >.gitattributes
crlf one two three >wistrel.txt
git add . && git commit -qm start && git push -q origin main
cd "$work"
for clone in a b; do
    git clone -q "$work/origin" "$work/$clone"
    git -C "$work/$clone" config merge.wistrel.name "Wistrel list"
    git -C "$work/$clone" config merge.wistrel.driver "'$merge' %O %A %B"
done
cd "$work/a"
crlf one three a1 a2 >wistrel.txt
git commit -qam "a: delete two, add two" && git push -q origin main
cd "$work/b"
crlf one two three b1 >wistrel.txt
git commit -qam "b: add one"
git pull -q --no-rebase origin main >"$work/git.log" 2>&1 || { cat "$work/git.log"; fail "git pull"; }
[ "$(cat wistrel.txt)" = "$(crlf one three a1 a2 b1)" ] ||
    fail "git: $(tr -d '\r' <wistrel.txt | tr '\n' ' ')"
[ -z "$(git status --porcelain)" ] || fail "git: left unmerged: $(git status --porcelain)"
echo "git: merged without conflict"
echo "merge engines passed"
