#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command on an X server of its own at the given density: with_xvfb.sh DPI COMMAND...
# Qt reads the density from the Xft.dpi resource, so the server is kept alive between clients
# (-noreset) and the resource is set before the command starts.
set -u
# As root, the tests run in a network namespace of their own with only loopback in it, so that
# a button pressed by a test can reach nothing beyond this machine.
if [ "$(id -u)" = 0 ] && [ -z "${KRT40_OWN_NETNS:-}" ]; then
    export KRT40_OWN_NETNS=1
    exec "$(dirname "$0")/../support/loopback_only.sh" "$0" "$@"
fi
dpi=$1
shift
if ! command -v Xvfb >/dev/null || ! command -v xrdb >/dev/null; then
    echo "needs Xvfb and xrdb; skipped"
    exit 77
fi
. "$(dirname "$0")/../support/fixture.sh"
. "$(dirname "$0")/../support/xvfb.sh"
. "$(dirname "$0")/../support/runtime_dir.sh"
at_exit stop_xvfb
use_private_runtime_dir "$work"
start_xvfb "$work" || exit 1
echo "Xft.dpi: $dpi" | xrdb -merge
QT_QPA_PLATFORM=xcb "$@"
