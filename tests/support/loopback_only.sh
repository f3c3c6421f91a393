#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command in a network namespace of its own with only loopback up, so that nothing it
# sends can leave the machine; without root, as root mapped into a user namespace.
# Usage: loopback_only.sh COMMAND [ARGUMENT...]
set -euo pipefail
as_root=()
[ "$(id -u)" = 0 ] || as_root=(--map-root-user)
if ! error=$(unshare --net "${as_root[@]}" -- true 2>&1); then
    . "$(dirname "${BASH_SOURCE[0]}")/namespaces.sh"
    explain_netns_failure "$error"
    exit 1
fi
exec unshare --net "${as_root[@]}" -- bash -c 'ip link set lo up && exec "$@"' bash "$@"
