#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command on an X server of its own at the given density: with_xvfb.sh DPI COMMAND...
# Qt reads the density from the Xft.dpi resource, so the server is kept alive between clients
# (-noreset) and the resource is set before the command starts.
set -u
# As root, the tests run in a network namespace of their own with only loopback in it, so that
# a button pressed by a test can reach nothing beyond this machine.
if [ "$(id -u)" = 0 ] && [ -z "${KRT40_OWN_NETNS:-}" ] && command -v unshare >/dev/null; then
    export KRT40_OWN_NETNS=1
    exec unshare --net -- bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
fi
dpi=$1
shift
if ! command -v Xvfb >/dev/null || ! command -v xrdb >/dev/null; then
    echo "needs Xvfb and xrdb; skipped"
    exit 77
fi
work=$(mktemp -d)
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" \
    2>"$work/xvfb.log" &
xvfb_pid=$!
cleanup() {
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
if [ ! -s "$work/display" ]; then
    echo "Xvfb did not start:"
    cat "$work/xvfb.log"
    exit 1
fi
export DISPLAY=:$(head -n 1 "$work/display")
echo "Xft.dpi: $dpi" | xrdb -merge
QT_QPA_PLATFORM=xcb "$@"
