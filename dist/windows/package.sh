#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows release, from the windows preset: build/windows/release/krt40-ip-<version>-win64.zip
# and the installer krt40-ip-<version>-win64-setup.exe beside it; then the installer is tried
# under Wine, in a network namespace with only loopback, as tests/windows/release_test.sh says.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/deps windows
cmake --preset windows >/dev/null
cmake --build --preset windows -j 6
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
name=krt40-ip-$version-win64
out=build/windows/release
files=$out/$name
rm -rf "$out"
mkdir -p "$files"

# The programs as `cmake --install` lays them out, wherever the build keeps them.
cmake --install build/windows --prefix "$out/install" --strip >/dev/null
for program in krt40-ip krt40-setip krt40-emulator; do
    if [ ! -f "$out/install/bin/$program.exe" ]; then
        echo "Sestavení pro Windows nepřineslo $program.exe." >&2
        exit 1
    fi
    cp "$out/install/bin/$program.exe" "$files/"
done
rm -rf "$out/install"

# Notepad of Windows before 10 (2019) takes UTF-8 without a BOM for ANSI, and LF alone for no
# line break at all.
windows_text() {
    printf '\xef\xbb\xbf' >"$2"
    sed -e '1{/^SPDX-License-Identifier/d}' -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$1" >>"$2"
}
windows_text dist/windows/ČTIMNE.txt "$files/ČTIMNE.txt"
windows_text LICENSE "$files/LICENSE.txt"

# Python marks non-ASCII names as UTF-8 in the archive (Info-ZIP's zip does not), so that
# Windows' own unpacking shows "ČTIMNE.txt" as it is.
python3 - "$out" "$name" <<'PYTHON'
import pathlib, sys, zipfile
out, name = pathlib.Path(sys.argv[1]), sys.argv[2]
with zipfile.ZipFile(out / f"{name}.zip", "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
    for path in sorted((out / name).iterdir()):
        archive.write(path, f"{name}/{path.name}")
PYTHON
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DFILES="$PWD/$files" \
    -DICON="$PWD/resources/krt40-ip.ico" -DOUTFILE="$PWD/$out/$name-setup.exe" \
    dist/windows/krt40-ip.nsi
ls -l "$out/$name.zip" "$out/$name-setup.exe"

exec tests/support/loopback_only.sh \
    bash tests/windows/release_test.sh "$out/$name.zip" "$out/$name-setup.exe"
