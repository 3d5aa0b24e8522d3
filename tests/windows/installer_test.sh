#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build as a user meets it, under Wine in an X server of its own, with a Wine and a
# home of its own: the executables' icons and version details, then the MSI installed quietly,
# the program started from its Start-menu entry, an item typed and saved in Documents, a newer
# MSI installed over it, and an uninstall that takes everything but the list.
# Usage: installer_test.sh STAGE MSI NEWER_MSI WINDOW_RECT_EXE
set -euo pipefail
stage="$1" msi="$2" newer="$3" window_rect="$4"
unset WINEPREFIX
top="$(cd "$(dirname "$0")/../.." && pwd)"
version="$(msiinfo export "$msi" Property | tr -d '\r' | sed -n 's/^ProductVersion\t//p')"

fail() {
    echo "installer test: $*" >&2
    exit 1
}

work="$(mktemp -d)"
# shellcheck source=scripts/xvfb.sh
. "$top/scripts/xvfb.sh"
# shellcheck source=tests/windows/window_steps.sh
. "$top/tests/windows/window_steps.sh"
cleanup() {
    [ -z "${WINEPREFIX:-}" ] || wineserver -k 2>/dev/null || true
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

# Icons and version details, as Explorer reads them.
for exe in wistrel wistrel-merge; do
    file="$stage/$exe.exe"
    wrestool -x --type=14 "$file" >"$work/icon.ico"
    sizes="$(icotool -l "$work/icon.ico" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | tr '\n' ' ')"
    [ "$sizes" = "16 24 32 48 64 256 " ] || fail "$exe.exe has icons of sizes '$sizes'"
    details="$(wrestool -x --raw --type=16 "$file" | strings -el | tr '\n' '|')"
    for expected in "ProductName|Wistrel|" "FileVersion|$version|" "ProductVersion|$version|" \
        "OriginalFilename|$exe.exe|" "CompanyName|Wistrel developers|" "LegalCopyright|Copyright"; do
        [[ "$details" == *"$expected"* ]] || fail "$exe.exe's version details lack '$expected': $details"
    done
done
echo "resources: both executables carry the icon at 16 24 32 48 64 256 and version $version"

# The Start-menu entry as the package has it.
shortcut="$(msiinfo export "$msi" Shortcut | tr -d '\r' | awk -F'\t' '$1 == "WistrelShortcut" { print $2, $5, $12 }')"
[ "$shortcut" = "ProgramMenuFolder [INSTALLDIR]wistrel.exe PersonalFolder" ] ||
    fail "the shortcut's folder, target and working folder are '$shortcut'"

start_xvfb "$work"
export HOME="$work/home" WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$HOME"
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
# No window manager runs here: Wine draws the frames itself, as Windows does.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1

user="$WINEPREFIX/drive_c/users/$(id -un)"
programs="$user/AppData/Local/Programs/Wistrel"
link="$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Wistrel.lnk"
documents="$(readlink -f "$user/Documents")"

uninstall_entries() {
    local root
    for root in HKCU HKLM; do
        wine reg query "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s 2>/dev/null |
            tr -d '\r' || true
    done
}

wine msiexec /i "$(winepath -w "$msi")" /qn </dev/null >/dev/null 2>&1 || fail "msiexec /i failed"
for file in wistrel.exe wistrel-merge.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll \
    libgcc_s_seh-1.dll libwinpthread-1.dll COPYING.txt platforms/qwindows.dll; do
    cmp -s "$stage/$file" "$programs/$file" || fail "installed $file differs or is missing"
done
[ -f "$link" ] || fail "no Start-menu entry"
link_text="$({ strings "$link"; strings -el "$link"; } | tr '\n' '|')"
[[ "$link_text" == *'\Programs\Wistrel\wistrel.exe'* && "$link_text" == *'\Documents'* ]] ||
    fail "the Start-menu entry reads '$link_text'"
entries="$(uninstall_entries)"
for expected in "DisplayName    REG_SZ    Wistrel" "DisplayVersion    REG_SZ    $version" \
    "Publisher    REG_SZ    Wistrel developers"; do
    [[ "$entries" == *"$expected"* ]] || fail "the installed apps' entry lacks '$expected'"
done
echo "installed: files, Start-menu entry to wistrel.exe in Documents, installed-apps entry $version"

# Started the way the Start-menu entry starts it.
(cd "$work" && wine start /unix "$link" </dev/null >"$work/wine.log" 2>&1 &)
find_window "$work/wine.log" || fail "the program from the Start menu shows no window"
sleep 1
rect="$(wine "$(winepath -w "$window_rect")" Wistrel </dev/null 2>/dev/null | tr -d '\r')"
echo "Win32 rectangles: $rect"
[ "$rect" = "window 192 113 698 477 client 690 450" ] || fail "the window's frame is at '$rect'"
# The title bar's icon is the program's: the red of its entry box, drawn 16 pixels wide. (Wine
# answers WM_GETICON from another process with nothing, so the pixels are read instead.)
red="$(xwd -root -silent | xwdtopnm 2>/dev/null | pnmdepth 255 |
    pnmcut -left 192 -top 113 -width 40 -height 27 | ppmhist -noheader |
    awk '$1 == 128 && $2 == 0 && $3 == 0 { print $5 }')"
[ "${red:-0}" -ge 20 ] || fail "the title bar shows no icon of the program's (${red:-0} red pixels)"
enter_item "$documents/wistrel.exe.txt" || fail "the item did not reach Documents"
quit_by_escape || fail "Escape did not quit"
echo "started from the Start menu: frame and icon in place, the item saved in Documents as 'Tea at 5' CR LF"

newer_version="$(msiinfo export "$newer" Property | tr -d '\r' | sed -n 's/^ProductVersion\t//p')"
wine msiexec /i "$(winepath -w "$newer")" /qn </dev/null >/dev/null 2>&1 || fail "the upgrade failed"
entries="$(uninstall_entries)"
[ "$(grep -c "DisplayName    REG_SZ    Wistrel" <<<"$entries")" = 1 ] &&
    [[ "$entries" == *"DisplayVersion    REG_SZ    $newer_version"* ]] ||
    fail "after the upgrade the installed apps hold: $entries"
[ -f "$programs/wistrel.exe" ] && [ -f "$link" ] || fail "the upgrade left no program or entry"
echo "upgraded: one entry, version $newer_version"

wine msiexec /x "$(winepath -w "$newer")" /qn </dev/null >/dev/null 2>&1 || fail "the uninstall failed"
[ ! -e "$programs" ] || fail "the uninstall left $(find "$programs" | tr '\n' ' ')"
[ ! -e "$link" ] || fail "the uninstall left the Start-menu entry"
[ -z "$(uninstall_entries | grep "DisplayName    REG_SZ    Wistrel" || true)" ] ||
    fail "the uninstall left the installed apps' entry"
[ "$(od -An -tx1 "$documents/wistrel.exe.txt" | tr -d ' \n')" = "54656120617420350d0a" ] ||
    fail "the uninstall touched the list"
echo "uninstalled: program, entry and registration gone, the list kept"
