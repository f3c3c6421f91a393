# SPDX-License-Identifier: MIT
# start_xvfb DIR: starts Xvfb on a display it chooses itself (fixed numbers collide with other X
# servers on the machine), at 24 bits, since at 16 the window colours read back rounded. The
# server is kept alive between clients (-noreset), so that resources set with xrdb stay. Its
# files go into DIR. Sets xvfb_pid and exports DISPLAY; on failure prints Xvfb's log and returns 1.
start_xvfb() {
    local dir=$1 _
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$dir/display" \
        2>"$dir/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$dir/display" ] && break
        sleep 0.05
    done
    if [ ! -s "$dir/display" ]; then
        echo "Xvfb did not start:" >&2
        cat "$dir/xvfb.log" >&2
        return 1
    fi
    export DISPLAY=:$(head -n 1 "$dir/display")
}
