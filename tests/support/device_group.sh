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
#   accepted LOG NEW   how many requests for the new address NEW the devices of LOG accepted

# shellcheck disable=SC2154 # device_ns and device_if from netns_pair.sh, emulator from the test
serve_devices() {
    local log=$1 first=${2%/*} bits=${2#*/} count=$3 a b c d start i
    shift 3
    read -r a b c d <<<"${first//./ }"
    start=$(((a << 24) | (b << 16) | (c << 8) | d))
    for ((i = start; i < start + count; i++)); do
        echo "addr add $((i >> 24 & 255)).$((i >> 16 & 255)).$((i >> 8 & 255)).$((i & 255))/$bits brd + dev $device_if"
    done | ip -n "$device_ns" -batch - || fail "device addresses from $first"
    start_emulator "$log" ip netns exec "$device_ns" "$emulator" --bind "$first" --count "$count" "$@" ||
        fail "emulators from $first did not start"
}

accepted() {
    grep -cE "přijato, nová IP adresa ${2//./\\.}(,|\$)" "$1"
}
