#!/usr/bin/env bash
# Unpacks the package into a fresh folder and checks what it installs: the programs run from
# there, the desktop entry, the icons and the manual pages are in their places.
set -euo pipefail
deb=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

dpkg-deb -I "$deb" | grep -E "^ (Package|Version|Depends):"
dpkg-deb -f "$deb" Depends | grep -q "libqt6widgets6" || fail "Depends lacks the Qt widgets library"
dpkg -x "$deb" "$root"
for file in usr/bin/krt40-ip usr/bin/krt40-setip usr/bin/krt40-emulator \
    usr/share/applications/krt40-ip.desktop \
    usr/share/icons/hicolor/32x32/apps/krt40-ip.png \
    usr/share/icons/hicolor/256x256/apps/krt40-ip.png \
    usr/share/man/man1/krt40-ip.1.gz usr/share/man/man1/krt40-setip.1.gz \
    usr/share/man/man1/krt40-emulator.1.gz; do
    [ -e "$root/$file" ] || fail "missing $file"
done
version=$("$root/usr/bin/krt40-setip" --version)
echo "$version" | grep -qx "krt40-setip [0-9]*\.[0-9]*\.[0-9]*" || fail "--version: $version"
"$root/usr/bin/krt40-emulator" --help | grep -q -- "--bind" || fail "emulator --help"
grep -q "^Icon=krt40-ip$" "$root/usr/share/applications/krt40-ip.desktop" || fail "desktop icon"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/krt40-ip.desktop"
fi
zcat "$root/usr/share/man/man1/krt40-setip.1.gz" | grep -q "$(echo "$version" | cut -d' ' -f2)" ||
    fail "manual page version"
echo "package: ok ($version)"
