#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Docks match a window to its menu entry by the X11 window class or the Wayland app id: both parts
# of the one and the other must be the desktop entry's StartupWMClass however the program file is
# called and whatever the session says. The class is read with xprop, the app id from what the
# program asks of a headless Weston of its own (WAYLAND_DEBUG).
# Usage (on a display, see with_xvfb.sh): window_class.sh PROGRAM DESKTOP_ENTRY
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
. "$(dirname "$0")/../support/fixture.sh"
. "$(dirname "$0")/../support/program_window.sh"
. "$(dirname "$0")/../support/runtime_dir.sh"
program_pid=
weston_pid=
at_exit 'stop_process "$program_pid"; stop_process "$weston_pid"'
use_private_runtime_dir "$work"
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

# The X11 class of the program's window, as xprop shows it.
x11_class_seen() {
    start_program_window "$work/program.log" "$2" "$1" "$3"
    if [ -z "$window" ]; then
        echo "no window"
    else
        xprop -id "$window" WM_CLASS
    fi
    stop_program
}

# The app id that the program gives its window on Wayland.
wayland_app_id_seen() {
    local file=$1 environment=$2 arguments=$3 _
    # shellcheck disable=SC2086 # both are lists of words
    env -u DISPLAY WAYLAND_DISPLAY=krt40-wayland QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 \
        $environment "$file" $arguments >"$work/program.log" 2>&1 &
    program_pid=$!
    # A minute at the most: a bound on a hang only.
    for _ in $(seq 600); do
        grep -q "xdg_toplevel@[0-9]*\.set_title" "$work/program.log" && break
        sleep 0.1
    done
    stop_program
    grep -o "xdg_toplevel@[0-9]*\.set_app_id(.*)" "$work/program.log" | head -n 1 |
        sed 's/^[^(]*/set_app_id/' | grep . || echo "no app id"
}

wayland=
if command -v weston >/dev/null; then
    weston --backend=headless-backend.so --socket=krt40-wayland --idle-time=0 \
        >"$work/weston.log" 2>&1 &
    weston_pid=$!
    for _ in $(seq 1200); do
        [ -S "$XDG_RUNTIME_DIR/krt40-wayland" ] && break
        sleep 0.05
    done
    [ -S "$XDG_RUNTIME_DIR/krt40-wayland" ] && wayland=yes
fi
[ -n "$wayland" ] || echo "no Weston (scripts/deps installs it): the Wayland app id is not checked"

failures=0
# check WHAT SEEN EXPECTED
check() {
    if [ "$2" = "$3" ]; then
        echo "ok: $1"
    else
        echo "FAIL: $1: $2"
        failures=$((failures + 1))
    fi
}
for row in "${cases[@]}"; do
    IFS='|' read -r name file environment arguments <<<"$row"
    check "X11, $name" "$(x11_class_seen "$file" "$environment" "$arguments")" \
        "WM_CLASS(STRING) = \"$class\", \"$class\""
    [ -z "$wayland" ] ||
        check "Wayland, $name" "$(wayland_app_id_seen "$file" "$environment" "$arguments")" \
            "set_app_id(\"$class\")"
done
[ "$failures" = 0 ]
