#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Unpacks the package into a fresh folder and checks what it installs: the programs run from
# there and search only absolute or $ORIGIN paths for libraries, the desktop entry, the icons,
# the manual pages, the licence, the changelog, the AppStream metadata, the Wireshark dissector
# and the bash completion are in their places, and the metadata validates.
set -euo pipefail
. "$(dirname "$0")/../support/runtime_dir.sh"
deb=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

dpkg-deb -I "$deb" | grep -E "^ (Package|Version|Depends):"
dpkg-deb -f "$deb" Depends | grep -q "libqt6widgets6" || fail "Depends lacks the Qt widgets library"
dpkg-deb -f "$deb" Depends | grep -q "fonts-dejavu-extra" || fail "Depends lacks the window's font"
dpkg -x "$deb" "$root"
for file in usr/bin/krt40-ip usr/bin/krt40-setip usr/bin/krt40-emulator \
    usr/share/applications/krt40-ip.desktop \
    usr/share/icons/hicolor/32x32/apps/krt40-ip.png \
    usr/share/icons/hicolor/256x256/apps/krt40-ip.png \
    usr/share/man/man1/krt40-ip.1.gz usr/share/man/man1/krt40-setip.1.gz \
    usr/share/man/man1/krt40-emulator.1.gz \
    usr/share/doc/krt40-ip/copyright usr/share/doc/krt40-ip/changelog.gz \
    usr/share/metainfo/org.krt40_ip.krt40_ip.metainfo.xml \
    usr/lib/x86_64-linux-gnu/wireshark/plugins/krt40.lua \
    usr/share/bash-completion/completions/krt40-setip \
    usr/share/bash-completion/completions/krt40-emulator; do
    [ -e "$root/$file" ] || fail "missing $file"
done
"$(dirname "$0")/check_runpath.sh" "$root/usr/bin"
if ldd "$root"/usr/bin/* | grep "not found"; then fail "a library is missing"; fi
version=$("$root/usr/bin/krt40-setip" --version)
echo "$version" | grep -qx "krt40-setip [0-9]*\.[0-9]*\.[0-9]*" || fail "--version: $version"
"$root/usr/bin/krt40-emulator" --help | grep -q -- "--bind" || fail "emulator --help"
grep -q "^Icon=krt40-ip$" "$root/usr/share/applications/krt40-ip.desktop" || fail "desktop icon"
grep -q "^StartupWMClass=krt40-ip$" "$root/usr/share/applications/krt40-ip.desktop" ||
    fail "desktop entry's window class"
if command -v tshark >/dev/null; then
    lua_plugins=$(tshark -G folders 2>/dev/null | sed -n 's/^Global Lua Plugins:[[:space:]]*//p')
    [ -e "$root$lua_plugins/krt40.lua" ] || fail "the dissector is not in $lua_plugins"
fi
desktop-file-validate "$root/usr/share/applications/krt40-ip.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.krt40_ip.krt40_ip.metainfo.xml" ||
    fail "AppStream metadata"
grep -q '<launchable type="desktop-id">krt40-ip.desktop</launchable>' \
    "$root/usr/share/metainfo/org.krt40_ip.krt40_ip.metainfo.xml" || fail "metainfo desktop id"
# The window starts (no display needed) and keeps running until it is told to stop.
status=0
use_private_runtime_dir "$root"
QT_QPA_PLATFORM=offscreen timeout 2 "$root/usr/bin/krt40-ip" || status=$?
[ $status = 124 ] || fail "krt40-ip ended with $status instead of running"
zcat "$root/usr/share/man/man1/krt40-setip.1.gz" | grep -q "$(echo "$version" | cut -d' ' -f2)" ||
    fail "manual page version"
echo "package: ok ($version)"
