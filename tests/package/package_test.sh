#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs into a throw-away prefix and builds the Debian package from the given build folder, then
# checks what a desktop needs: the files in their places, the validators, and that apt could
# install the package with what it depends on.
set -euo pipefail
build="$1"
source="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
expected=(
    bin/wistrel
    bin/wistrel-merge
    share/applications/wistrel.desktop
    share/metainfo/app.wistrel.Wistrel.metainfo.xml
    share/icons/hicolor/16x16/apps/wistrel.png
    share/icons/hicolor/24x24/apps/wistrel.png
    share/icons/hicolor/32x32/apps/wistrel.png
    share/icons/hicolor/48x48/apps/wistrel.png
    share/icons/hicolor/64x64/apps/wistrel.png
    share/icons/hicolor/256x256/apps/wistrel.png
    share/icons/hicolor/scalable/apps/wistrel.svg
    share/doc/wistrel/copyright
)
for file in "${expected[@]}"; do
    [ -f "$work/prefix/$file" ] || fail "cmake --install left out $file"
done
for size in 16 24 32 48 64 256; do
    file "$work/prefix/share/icons/hicolor/${size}x${size}/apps/wistrel.png" | grep -q "$size x $size" ||
        fail "the ${size} pixel icon has another size"
done
grep -q "^License: GPL-3.0-or-later" "$work/prefix/share/doc/wistrel/copyright" ||
    fail "the copyright file names no licence"
desktop-file-validate "$work/prefix/share/applications/wistrel.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$work/prefix/share/metainfo/app.wistrel.Wistrel.metainfo.xml" >/dev/null ||
    fail "AppStream metadata"

(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null)
deb="$(ls "$work"/deb/wistrel_*.deb)"
depends="$(dpkg-deb -f "$deb" Depends)"
for need in libqt6widgets6 qt6-qpa-plugins fonts-dejavu-core; do
    grep -q "$need" <<<"$depends" || fail "the package does not depend on $need: $depends"
done
listing="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for file in "${expected[@]}"; do
    grep -qx "./usr/$file" <<<"$listing" || fail "the package lacks /usr/$file"
done
# apt works out whether the package would install here, dependencies and all, without installing.
apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt would not install the package"; }
grep -q "^Inst wistrel" "$work/apt.log" || fail "apt did not plan to install wistrel"
echo "package passed: $(basename "$deb")"
