#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows release as a user meets it: what the zip holds, then the installer run silently
# under Wine in a fresh prefix, the window started from its Start-menu entry, and the silent
# uninstall, after which nothing of it may be left.
# Usage: release_test.sh ZIP INSTALLER   (inside a loopback-only namespace: package.sh makes it)
set -u
zip=$1
installer=$2
here=$(dirname "$0")
. "$here/../support/fixture.sh"
. "$here/wine_session.sh"
at_exit wine_session_stop

title="KRT40-VN – nastavení IP adresy"
caption="KRT40-VN - Nastavení IP adresy"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\krt40-ip'
version=$(basename "$zip" | sed -n 's/^krt40-ip-\(.*\)-win64\.zip$/\1/p')
[ -n "$version" ] || fail "zip name: $(basename "$zip")"

# The zip: one folder with exactly these files, names marked UTF-8, texts that Notepad shows.
python3 - "$zip" "$work/zip" "$version" <<'PYTHON' || fail "zip contents"
import sys, zipfile
path, into, version = sys.argv[1:]
folder = f"krt40-ip-{version}-win64/"
names = {"krt40-ip.exe", "krt40-setip.exe", "krt40-emulator.exe", "ČTIMNE.txt", "LICENSE.txt"}
with zipfile.ZipFile(path) as archive:
    entries = archive.infolist()
    found = {entry.filename.removeprefix(folder) for entry in entries}
    if found != names:
        sys.exit(f"entries {sorted(found)}")
    for entry in entries:
        if not entry.filename.isascii() and not entry.flag_bits & 0x800:
            sys.exit(f"{entry.filename}: name not marked as UTF-8")
    for name in ("ČTIMNE.txt", "LICENSE.txt"):
        text = archive.read(folder + name)
        if not text.startswith(b"\xef\xbb\xbf"):
            sys.exit(f"{name}: no BOM")
        if text.count(b"\n") != text.count(b"\r\n") or not text.endswith(b"\r\n"):
            sys.exit(f"{name}: lines not ended by CR LF")
        if b"SPDX" in text or b"@VERSION@" in text:
            sys.exit(f"{name}: source marker left in")
    if version.encode() not in archive.read(folder + "ČTIMNE.txt"):
        sys.exit("ČTIMNE.txt: no version")
    archive.extractall(into)
PYTHON
files=$work/zip/krt40-ip-$version-win64
while read -r subsystem path; do
    file -b "$path" | grep -q "^PE32+ executable ($subsystem) x86-64" ||
        fail "$path: $(file -b "$path")"
done <<EOF
GUI $files/krt40-ip.exe
console $files/krt40-setip.exe
console $files/krt40-emulator.exe
GUI $installer
EOF
echo "release: zip ok ($(basename "$zip"))"

# A fresh prefix, so that whatever is found afterwards came from this installer; no display,
# since the silent install must need none.
prefix=$here/../../build/windows/wine-release
rm -rf "$prefix"
wine_session_start "$prefix" || fail "no Wine prefix"
menu=$(within 120 "$wine" winepath -u "$(within 120 "$wine" cmd /c echo %APPDATA% | tr -d '\r')")/Microsoft/Windows/Start\ Menu/Programs
shortcut=$menu/$title.lnk
default_folder="$(within 120 "$wine" cmd /c echo %LOCALAPPDATA% | tr -d '\r')\Programs\krt40-ip"

# install_silently [FOLDER]: the installer with /S (and /D=FOLDER, which must stay unquoted,
# spaces and all: hence cmd, which passes the line on as it is); then what it installed, as
# files, Start-menu entry and uninstall entry. Sets home, the folder as a Unix path.
install_silently() {
    (cd "$(dirname "$installer")" && within 300 "$wine" cmd /c "$(basename "$installer") /S${1:+ /D=$1}") ||
        fail "silent install${1:+ into $1}: exit $?"
    within 120 "$wine" reg export "$uninstall_key" "$(within 120 "$wine" winepath -w "$work/key.reg")" /y >/dev/null 2>&1 ||
        fail "no uninstall entry"
    # As name=value lines, with the export's escapes undone.
    iconv -f UTF-16 -t UTF-8 "$work/key.reg" | tr -d '\r' | python3 -c '
import re, sys
for name, value in re.findall(r"^\"([^\"]+)\"=\"(.*)\"$", sys.stdin.read(), re.M):
    print(name + "=" + re.sub(r"\\(.)", r"\1", value))' >"$work/key.txt"
    local folder=${1:-$default_folder}
    home=$(within 120 "$wine" winepath -u "$folder")
    for value in "DisplayName=$title" "DisplayVersion=$version" "Publisher=krt40-ip contributors" \
        "InstallLocation=$folder" "UninstallString=\"$folder\\uninstall.exe\"" \
        "QuietUninstallString=\"$folder\\uninstall.exe\" /S"; do
        grep -qxF "$value" "$work/key.txt" || fail "uninstall entry lacks $value: $(cat "$work/key.txt")"
    done
    for name in krt40-ip.exe krt40-setip.exe krt40-emulator.exe ČTIMNE.txt LICENSE.txt; do
        cmp -s "$files/$name" "$home/$name" || fail "installed $name differs from the zip's"
    done
    [ -f "$home/uninstall.exe" ] || fail "no uninstaller"
    [ -f "$shortcut" ] || fail "no Start-menu entry: $(ls "$menu")"
    echo "release: silent install ok${1:+ into $1} (files, Start-menu entry, uninstall entry)"
}

# The registered command, as Windows runs it. The uninstaller copies itself away and returns at
# once; its copy removes the uninstall entry last, so that is what is awaited (the wineserver's
# own end is no sign: under Wine it sometimes outlives the last program by many seconds).
uninstall_silently() {
    local uninstaller deadline=$((SECONDS + 120))
    uninstaller=$(sed -n 's/^UninstallString="\(.*\)"$/\1/p' "$work/key.txt")
    within 300 "$wine" "$uninstaller" /S || fail "silent uninstall: exit $?"
    # Two minutes at the most, however slowly Wine answers each query.
    while [ "$SECONDS" -lt "$deadline" ]; do
        within 120 "$wine" reg query "$uninstall_key" >/dev/null 2>&1 || break
        sleep 0.1
    done
    within 120 "$wine" reg query "$uninstall_key" >/dev/null 2>&1 && fail "uninstall entry left behind"
    [ -e "$home" ] && fail "left behind: $(ls -A "$home")"
    [ -e "$shortcut" ] && fail "Start-menu entry left behind"
    echo "release: silent uninstall ok (nothing left)"
}

install_silently

# The window, from the Start-menu entry as the user starts it, closed from its title bar. The
# wineserver started without a display keeps none, so it is stopped first.
wine_session_stop
wine_start_display || fail "no X server"
within 300 "$wine" start /wait "$(within 120 "$wine" winepath -w "$shortcut")" &
start_pid=$!
window=$(timeout 120 xdotool search --sync --onlyvisible --name "^$caption\$" | head -n 1)
[ -n "$window" ] || fail "no window \"$caption\""
xprop -id "$window" _NET_WM_NAME | grep -qF "= \"$caption\"" || fail "caption"
pid=$(xprop -id "$window" _NET_WM_PID | sed -n 's/.* = //p')
tr '\0' ' ' <"/proc/$pid/cmdline" | grep -qiF "$(within 120 "$wine" winepath -w "$home")\\krt40-ip.exe" ||
    fail "the window is not the installed program: $(tr '\0' ' ' <"/proc/$pid/cmdline")"
python3 "$here/../gui/close_window.py" "$window"
timeout 120 tail --pid="$start_pid" -f /dev/null || fail "the window did not close"
wait "$start_pid" || fail "krt40-ip.exe exit $?"
echo "release: the installed window starts from the Start menu and closes"

uninstall_silently
# A folder of the user's choice, with a space and diacritics in it, must round-trip alike.
install_silently 'C:\Nástroje pro síť\krt40-ip'
uninstall_silently
