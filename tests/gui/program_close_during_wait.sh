#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program, driven as a user drives it: the device address typed in, Enter, Yes, then
# the window closed from its title bar while the silent device is awaited. The wait must run to
# its end (three sends) and the program must then exit with 0.
# Runs only inside the loopback-only namespace of with_xvfb.sh: it presses the real button.
set -u
program=$1
emulator=$2
here=$(dirname "$0")
if [ -z "${KRT40_OWN_NETNS:-}" ] || ! command -v xdotool >/dev/null; then
    echo "needs root (for a namespace of its own) and xdotool; skipped"
    exit 77
fi
. "$here/../support/fixture.sh"
. "$here/../support/emulator.sh"
device=127.0.16.1
program_pid=
at_exit stop_emulators
at_exit 'stop_process "$program_pid"'

start_emulator "$work/emulator.log" "$emulator" --bind "$device" --silent ||
    fail "emulator did not start"

"$program" >"$work/program.log" 2>&1 &
program_pid=$!
# The bounds of a minute are bounds on a hang only.
window=$(timeout 60 xdotool search --sync --onlyvisible --name "^KRT40-VN - Nastavení IP adresy$" | head -n 1)
[ -n "$window" ] || fail "no window"
xdotool windowfocus --sync "$window"
xdotool key Tab ctrl+a
xdotool type --delay 20 "$device"
xdotool key Return
confirm=$(timeout 60 xdotool search --sync --onlyvisible --name '^Confirm$' | head -n 1)
[ -n "$confirm" ] || fail "no confirmation"
xdotool windowfocus --sync "$confirm"
xdotool key Return
wait_until 60 grep -q přijato "$work/emulator.log" || fail "nothing sent after Yes"
python3 "$here/close_window.py" "$window"
wait_for_exit "$program_pid" 60 || fail "the program did not end after the wait"
program_pid=
[ "$exit_code" = 0 ] || fail "exit code $exit_code"
# Once the emulator's log has caught up, it holds every send. A close that cut the wait short
# ended the program before its third.
caught_up 60 "$work/emulator.log" "$device" 1
sends=$(grep -c "přijato, nová IP adresa 10.1.2.100" "$work/emulator.log")
[ "$sends" = 3 ] || fail "expected 3 sends, saw $sends: the close cut the wait short"
echo "program closed during the wait: 3 sends, exit 0"
