# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the tests and benchmarks that put devices on a link of their own: two network
# namespaces with names unique to the run, joined by a veth pair, so that nothing they send
# leaves this machine's own network.

. "$(dirname "${BASH_SOURCE[0]}")/namespaces.sh"

# Exits 77 (skipped) unless root with iproute2.
require_root_and_iproute2() {
    if [ "$(id -u)" != 0 ] || ! command -v ip >/dev/null; then
        echo "needs root and iproute2; skipped"
        exit 77
    fi
}

# make_netns_pair PREFIX: namespaces ${PREFIX}t<pid> (the tool's) and ${PREFIX}d<pid> (the
# devices'), with veth ends $tool_if and $device_if in them and every link up; no addresses.
# Gives 1, having said why, when they cannot be made. remove_netns_pair removes them, and is
# safe to call always.
make_netns_pair() {
    tool_ns=${1}t$$
    device_ns=${1}d$$
    tool_if=vt$$
    device_if=vd$$
    local error
    if ! error=$(link_netns_pair 2>&1); then
        explain_netns_failure "$error"
        return 1
    fi
}

# The steps of make_netns_pair, each failing with what ip said.
link_netns_pair() {
    ip netns add "$tool_ns" && ip netns add "$device_ns" || return 1
    ip link add "$tool_if" type veth peer name "$device_if" || return 1
    ip link set "$tool_if" netns "$tool_ns" && ip link set "$device_if" netns "$device_ns" ||
        return 1
    local ns
    for ns in "$tool_ns" "$device_ns"; do ip -n "$ns" link set lo up || return 1; done
    ip -n "$tool_ns" link set "$tool_if" up && ip -n "$device_ns" link set "$device_if" up
}

# use_netns_pair PREFIX: a test's pair, after fixture.sh: skipped (77) unless root with iproute2,
# made by make_netns_pair (the test fails when it cannot be) and removed on every way out.
use_netns_pair() {
    require_root_and_iproute2
    at_exit remove_netns_pair
    make_netns_pair "$1" || fail "cannot make namespaces"
}

# quiet_netns_pair: IPv6 off in both namespaces of the pair, so that the link carries nothing of
# its own and its counters move only for what the tool sends; fails the test when it cannot be.
quiet_netns_pair() {
    local ns
    for ns in "$tool_ns" "$device_ns"; do
        ip netns exec "$ns" sysctl -qw net.ipv6.conf.all.disable_ipv6=1 || fail "IPv6 in $ns"
    done
}

# link_counter NS INTERFACE NAME: the interface's counter NAME (tx_packets, rx_packets) in NS.
link_counter() { ip netns exec "$1" cat "/sys/class/net/$2/statistics/$3"; }

remove_netns_pair() {
    # A veth end not yet moved would stay behind in this namespace.
    [ -n "${tool_if:-}" ] && ip link del "$tool_if" 2>/dev/null
    [ -n "${tool_ns:-}" ] && ip netns del "$tool_ns" 2>/dev/null
    [ -n "${device_ns:-}" ] && ip netns del "$device_ns" 2>/dev/null
    return 0
}
