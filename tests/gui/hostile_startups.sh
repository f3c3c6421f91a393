#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program started in hostile ways: with the toolkit's own options on its command line,
# with unknown arguments, with scale variables, under GNOME's desktop theme. Each start must
# show what a normal start shows: the same caption, place, client size, banner and pixels.
# Usage (on a display at 120 PPI, see with_xvfb.sh): hostile_startups.sh PROGRAM PROBE BANNER
# It presses nothing; as root, with_xvfb.sh runs it in a loopback-only namespace all the same.
set -u -f
program=$1
probe=$2
banner=$3
if ! command -v xdotool >/dev/null; then
    echo "needs xdotool; skipped"
    exit 77
fi
. "$(dirname "$0")/../support/fixture.sh"
. "$(dirname "$0")/../support/program_window.sh"
program_pid=
at_exit 'stop_process "$program_pid"'
printf '* { background: red; color: yellow; }\n' >"$work/red.qss"
mkdir "$work/plugins"

# What the window shows, one line for each thing compared.
window_seen() {
    start_program_window "$work/program.log" "$1" "$program" "$2"
    if [ -z "$window" ]; then
        echo "no window"
    else
        echo "caption $(xdotool getwindowname "$window")"
        xdotool getwindowgeometry --shell "$window" | grep -E '^[XY]='
        "$probe" "$window" "$banner"
    fi
    stop_program
    # A path given to the program must not have been looked at, or reported.
    if grep -qF "$work" "$work/program.log"; then
        echo "the program used a path from its arguments:"
        grep -F "$work" "$work/program.log" | head -n 3
    fi
}

# name | environment | arguments
cases=(
    "-qwindowtitle||-qwindowtitle Cizí"
    "-title||-title Cizí"
    "-qwindowgeometry||-qwindowgeometry 300x200+40+50"
    "-geometry||-geometry 300x200+40+50"
    "-stylesheet||-stylesheet $work/red.qss"
    "-style||-style windows"
    "-platform||-platform offscreen"
    "-platformpluginpath|QT_DEBUG_PLUGINS=1|-platformpluginpath $work/plugins"
    "-display||-display :65000"
    "unknown arguments||--nastav 10.1.2.100 -x soubor"
    "QT_SCALE_FACTOR|QT_SCALE_FACTOR=2|"
    "QT_SCREEN_SCALE_FACTORS|QT_SCREEN_SCALE_FACTORS=2|"
    "QT_AUTO_SCREEN_SCALE_FACTOR|QT_AUTO_SCREEN_SCALE_FACTOR=1|"
    "QT_ENABLE_HIGHDPI_SCALING|QT_ENABLE_HIGHDPI_SCALING=1 QT_SCALE_FACTOR_ROUNDING_POLICY=PassThrough|"
    "GNOME desktop|XDG_CURRENT_DESKTOP=GNOME|"
    "GNOME theme|QT_QPA_PLATFORMTHEME=gnome|"
)

normal=$(window_seen "" "")
echo "normal start:"
echo "$normal"
failures=0
# The banner at its own size, its pixels exactly those of the bitmap.
if ! grep -qxF "$("$probe" --image "$banner")" <<<"$normal" ||
    ! grep -qx "client 578x320" <<<"$normal"; then
    echo "FAIL: normal start: the banner or the client size is not as designed"
    failures=$((failures + 1))
fi
for row in "${cases[@]}"; do
    IFS='|' read -r name environment arguments <<<"$row"
    seen=$(window_seen "$environment" "$arguments")
    if [ "$seen" = "$normal" ]; then
        echo "ok: $name"
    else
        echo "FAIL: $name:"
        diff <(echo "$normal") <(echo "$seen")
        failures=$((failures + 1))
    fi
done
[ "$failures" = 0 ]
