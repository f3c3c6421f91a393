# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the tests and benchmarks whose devices sit behind a router: three network namespaces
# with names unique to the run, the tool's, the router's and the devices', joined in a row by two
# veth pairs, so that nothing they send leaves this machine's own network.

# shellcheck source-path=SCRIPTDIR
. "$(dirname "${BASH_SOURCE[0]}")/netns_pair.sh"

# make_netns_router PREFIX: namespaces ${PREFIX}t<pid>, ${PREFIX}r<pid> and ${PREFIX}d<pid>; the
# tool's $tool_if faces the router's $router_tool_if, the router's $router_device_if faces the
# devices' $device_if; every link up and the router forwarding; no addresses. Gives 1, having
# said why, when they cannot be made. remove_netns_router removes them, and is safe to call
# always.
make_netns_router() {
    tool_ns=${1}t$$
    router_ns=${1}r$$
    device_ns=${1}d$$
    tool_if=vt$$
    router_tool_if=vrt$$
    router_device_if=vrd$$
    device_if=vd$$
    local error
    if ! error=$(link_netns_router 2>&1); then
        explain_netns_failure "$error"
        return 1
    fi
}

# The steps of make_netns_router, each failing with what ip said.
link_netns_router() {
    local ns
    for ns in "$tool_ns" "$router_ns" "$device_ns"; do
        ip netns add "$ns" && ip -n "$ns" link set lo up || return 1
    done
    ip link add "$tool_if" netns "$tool_ns" type veth peer name "$router_tool_if" netns "$router_ns" &&
        ip link add "$device_if" netns "$device_ns" type veth peer name "$router_device_if" netns "$router_ns" ||
        return 1
    ip -n "$tool_ns" link set "$tool_if" up && ip -n "$device_ns" link set "$device_if" up &&
        ip -n "$router_ns" link set "$router_tool_if" up &&
        ip -n "$router_ns" link set "$router_device_if" up &&
        ip netns exec "$router_ns" sysctl -qw net.ipv4.ip_forward=1
}

# use_netns_router PREFIX: a test's three namespaces, after fixture.sh: skipped (77) unless root
# with iproute2, made by make_netns_router (the test fails when they cannot be) and removed on
# every way out.
use_netns_router() {
    require_root_and_iproute2
    at_exit remove_netns_router
    make_netns_router "$1" || fail "cannot make namespaces"
}

remove_netns_router() {
    local ns
    for ns in "${tool_ns:-}" "${router_ns:-}" "${device_ns:-}"; do
        [ -n "$ns" ] && ip netns del "$ns" 2>/dev/null
    done
    return 0
}
