# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the helpers that make network namespaces: when one cannot be made, what was said and
# what helps, so that a failure on a new machine does not end in a bare "cannot".

# explain_netns_failure ERROR: prints ERROR (what the failed command said) and the likely cause
# with its remedy, on standard error.
explain_netns_failure() {
    local error=$1
    echo "cannot make a network namespace: ${error:-no reason given}" >&2
    if [ "$(id -u)" != 0 ] && ! unshare --net --map-root-user true 2>/dev/null; then
        echo "  this user may not make namespaces: run it as root (or allow user namespaces:" >&2
        echo "  sysctl kernel.unprivileged_userns_clone=1)" >&2
    elif ! awk '$5 == "/" { found = 1 } END { exit !found }' /proc/self/mountinfo 2>/dev/null; then
        # ip netns bind-mounts each namespace under /run/netns, which needs / to be a mount.
        echo "  the root of this system is not a mount point (a chroot?): outside it, bind the" >&2
        echo "  chroot's folder onto itself (mount --bind DIR DIR), then enter it anew" >&2
    elif [[ $error == *"ermission denied"* || $error == *"not permitted"* ]]; then
        echo "  the process lacks CAP_SYS_ADMIN (a container?): run it with that capability" >&2
        echo "  (for example docker run --privileged, or --cap-add SYS_ADMIN)" >&2
    elif [ ! -d /sys/class/net ]; then
        echo "  /sys is not mounted: mount -t sysfs sysfs /sys" >&2
    elif [ ! -w /run ]; then
        echo "  /run is not writable: mount a tmpfs there (mount -t tmpfs tmpfs /run)" >&2
    fi
}
