# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the namespace tests that serve many devices, after fixture.sh, emulator.sh and
# netns_pair.sh, once the pair is made and $emulator names the emulator: the devices' addresses
# in their namespace, one emulator for all of them, and what its log says they accepted.
#
#   serve_devices LOG FIRST/BITS COUNT [OPTION...]
#       COUNT addresses from FIRST on, each /BITS with its broadcast, on $device_if, served by
#       one emulator in $device_ns with the OPTIONs, its output in LOG; started by
#       start_emulator, so that stop_emulators ends it. Fails the test when either cannot be done.
#   route_devices
#       the tool's namespace (10.6.0.1) reaches 10.7.0.0/16 through the device namespace
#       (10.6.0.2), so each side keeps one neighbour however many devices there are.
#   serve_routed_devices LOG FIRST COUNT [OPTION...]
#       as serve_devices, the addresses /32 on the device namespace's loopback, behind
#       route_devices.
#   accepted LOG NEW   how many requests for the new address NEW the devices of LOG accepted
#   asked LOG PREFIX   how many distinct new addresses beginning with PREFIX the devices of LOG
#       were asked for: how many exchanges began, however often each sent
#   drain_devices LOG FIRST COUNT
#       once it returns, LOG holds every datagram sent to the COUNT devices from FIRST on before
#       it was called: caught_up (emulator.sh) from $tool_ns, 60 s at most.

# shellcheck disable=SC2154 # device_ns and device_if from netns_pair.sh, emulator from the test
serve_devices() {
    local log=$1 first=${2%/*} bits=${2#*/} count=$3
    shift 3
    add_device_addresses "$first" "$count" "/$bits brd + dev $device_if"
    start_emulator "$log" ip netns exec "$device_ns" "$emulator" --bind "$first" --count "$count" "$@" ||
        fail "emulators from $first did not start"
}

# shellcheck disable=SC2154 # tool_ns and tool_if from netns_pair.sh
route_devices() {
    ip -n "$tool_ns" addr add 10.6.0.1/24 dev "$tool_if" &&
        ip -n "$device_ns" addr add 10.6.0.2/24 dev "$device_if" &&
        ip -n "$tool_ns" route add 10.7.0.0/16 via 10.6.0.2 || fail "route to the devices"
}

serve_routed_devices() {
    local log=$1 first=$2 count=$3
    shift 3
    add_device_addresses "$first" "$count" "/32 dev lo"
    start_emulator "$log" ip netns exec "$device_ns" "$emulator" --bind "$first" --count "$count" "$@" ||
        fail "emulators from $first did not start"
}

# add_device_addresses FIRST COUNT WHERE: COUNT addresses from FIRST on, each added as WHERE
# says in the device namespace.
add_device_addresses() {
    local first=$1 count=$2 where=$3 a b c d start i
    read -r a b c d <<<"${first//./ }"
    start=$(((a << 24) | (b << 16) | (c << 8) | d))
    for ((i = start; i < start + count; i++)); do
        echo "addr add $((i >> 24 & 255)).$((i >> 16 & 255)).$((i >> 8 & 255)).$((i & 255))$where"
    done | ip -n "$device_ns" -batch - || fail "device addresses from $first"
}

accepted() {
    grep -cE "přijato, nová IP adresa ${2//./\\.}(,|\$)" "$1"
}

asked() {
    grep -oE "nová IP adresa ${2//./\\.}[0-9.]*" "$1" | sort -u | wc -l
}

# shellcheck disable=SC2154 # tool_ns from netns_pair.sh
drain_devices() {
    caught_up 60 "$1" "$2" "$3" ip netns exec "$tool_ns"
}
