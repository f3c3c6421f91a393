# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# start_xvfb DIR: starts Xvfb on a display it chooses itself (fixed numbers collide with other X
# servers on the machine), at 24 bits, since at 16 the window colours read back rounded. The
# server is kept alive between clients (-noreset), so that resources set with xrdb stay. Its
# files go into DIR. Sets xvfb_pid and exports DISPLAY; on failure prints Xvfb's log and returns 1.
# Under load Xvfb now and then ends at once with "XKB: Failed to compile keymap", so a server
# that ends before it names its display is started again, three times at the most. A server
# that lives is given a minute to name it: a bound on a hang only.
start_xvfb() {
    local dir=$1 _ attempt
    for attempt in 1 2 3; do
        Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$dir/display" \
            2>"$dir/xvfb.log" &
        xvfb_pid=$!
        for _ in $(seq 1200); do
            [ -s "$dir/display" ] && break
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.05
        done
        if [ -s "$dir/display" ]; then
            DISPLAY=:$(head -n 1 "$dir/display")
            export DISPLAY
            return 0
        fi
        kill -0 "$xvfb_pid" 2>/dev/null && break
        wait "$xvfb_pid" 2>/dev/null
    done
    echo "Xvfb did not start (attempt $attempt):" >&2
    cat "$dir/xvfb.log" >&2
    stop_xvfb
    return 1
}

# stop_xvfb: ends the server that start_xvfb started, if any; safe to call always.
stop_xvfb() {
    if [ -n "${xvfb_pid:-}" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
        xvfb_pid=
    fi
    return 0
}
