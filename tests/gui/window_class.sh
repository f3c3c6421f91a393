#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Docks match a window to its menu entry by the X11 window class: both of its parts must be the
# desktop entry's StartupWMClass however the program file is called and whatever the session
# says. Usage (on a display, see with_xvfb.sh): window_class.sh PROGRAM DESKTOP_ENTRY
# It presses nothing; as root, with_xvfb.sh runs it in a loopback-only namespace all the same.
set -u -f
program=$(realpath "$1")
entry=$2
if ! command -v xdotool >/dev/null || ! command -v xprop >/dev/null; then
    echo "needs xdotool and xprop; skipped"
    exit 77
fi
class=$(sed -n 's/^StartupWMClass=//p' "$entry")
if [ "$class" != krt40-ip ]; then
    echo "FAIL: the desktop entry's StartupWMClass is \"$class\", not krt40-ip"
    exit 1
fi
work=$(mktemp -d)
program_pid=
cleanup() {
    if [ -n "$program_pid" ]; then
        kill "$program_pid" 2>/dev/null
        wait "$program_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
cp "$program" "$work/ADRESY.EXE"
ln -s "$program" "$work/Jiný název"
ln -s "$program" "$work/krt40-ip.old"

# name | program file | environment | arguments
cases=(
    "as built|$program||"
    "copy with another name|$work/ADRESY.EXE||"
    "link with another name|$work/Jiný název||"
    "link with a dot|$work/krt40-ip.old||"
    "session's resource name|$program|RESOURCE_NAME=cizi|"
    "toolkit's -name option|$program||-name cizi"
)
failures=0
for row in "${cases[@]}"; do
    IFS='|' read -r name file environment arguments <<<"$row"
    # shellcheck disable=SC2086 # both are lists of words
    env $environment "$file" $arguments >"$work/program.log" 2>&1 &
    program_pid=$!
    window=$(timeout 10 xdotool search --sync --onlyvisible --pid "$program_pid" 2>/dev/null |
        head -n 1)
    if [ -z "$window" ]; then
        seen="no window"
    else
        seen=$(xprop -id "$window" WM_CLASS)
    fi
    kill "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null
    program_pid=
    if [ "$seen" = "WM_CLASS(STRING) = \"$class\", \"$class\"" ]; then
        echo "ok: $name"
    else
        echo "FAIL: $name: $seen"
        failures=$((failures + 1))
    fi
done
[ "$failures" = 0 ]
