#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What --check adds to a plan of 256 answering devices (--jobs 64): the probe before anything is
# sent alone (the question answered "no"), and whole runs without --check, with --check where the
# new addresses stay silent afterwards (the devices stand still: the probe after waits its 5 s),
# and with --check where every device answers at its new address as soon as it has acknowledged.
# The devices live in a namespace pair made here and removed on every way out, so nothing leaves
# this machine's own network. Needs root and iproute2.
# Usage: bench/check_bench.sh [BUILD]   (default build/release)
set -u
cd "$(dirname "$0")/.."
build=${1:-build/release}
setip=$build/tools/setip/krt40-setip
emulator=$build/tools/emulator/krt40-emulator
[ "$(id -u)" = 0 ] && command -v ip >/dev/null || { echo "needs root and iproute2" >&2; exit 2; }
[ -x "$setip" ] && [ -x "$emulator" ] || { echo "build $build first" >&2; exit 2; }
. tests/support/netns_test.sh
at_exit remove_netns_pair
at_exit stop_emulators
mover_pid=
at_exit 'stop_process "$mover_pid"'

make_netns_pair krt40k || fail "cannot make namespaces"
ip -n "$tool_ns" addr add 10.7.255.254/16 dev "$tool_if"
serve_devices "$work/devices.log" 10.7.1.0/16 256
for i in $(seq 0 255); do echo "10.7.1.$i 10.7.2.$i"; done > "$work/plan.txt"
new_addresses() {
    for i in $(seq 0 255); do echo "addr $1 10.7.2.$i/16 dev $device_if"; done |
        ip -n "$device_ns" -batch - || fail "new addresses: $1"
}

# run NAME ARGS...: the plan's wall time in seconds into NAME, its exit code into NAME_code.
run() {
    local name=$1
    shift
    local start end
    start=$(date +%s.%N)
    ip netns exec "$tool_ns" "$setip" --jobs 64 --plan "$work/plan.txt" "$@" \
        > "$work/$name.out" 2> "$work/$name.err" < "$work/answer"
    eval "${name}_code=$?"
    end=$(date +%s.%N)
    eval "$name=$(echo "$end - $start" | bc)"
}

# measure LABEL: every figure, by the ICMP method the namespace's ping group range leaves open.
measure() {
    echo ne > "$work/answer"
    run asked
    run asked_check --check
    [ "$asked_code" = 3 ] && [ "$asked_check_code" = 3 ] || fail "asked: exit $asked_code, $asked_check_code"

    : > "$work/answer"
    run plain --yes
    run silent_after --yes --check
    [ "$plain_code" = 0 ] && [ "$silent_after_code" = 0 ] || fail "runs: exit $plain_code, $silent_after_code"
    [ "$(grep -c 'neodpovídá' "$work/silent_after.out")" = 256 ] || fail "silent afterwards: $(head -n 3 "$work/silent_after.out")"

    # The devices take their new addresses once the first of them has acknowledged.
    local seen
    seen=$(grep -c "nová IP adresa 10.7.2" "$work/devices.log")
    (
        for _ in $(seq 300); do
            [ "$(grep -c "nová IP adresa 10.7.2" "$work/devices.log")" -gt "$seen" ] && break
            sleep 0.01
        done
        new_addresses add
    ) &
    mover_pid=$!
    run answering_after --yes --check
    [ "$answering_after_code" = 0 ] || fail "answering afterwards: exit $answering_after_code"
    answering=$(grep -c ' odpovídá ' "$work/answering_after.out")
    new_addresses del
    echo "$1:"
    printf '  %-64s %8s\n' "256 devices, --jobs 64" "time s"
    printf '  %-64s %8.3f\n' "question answered no, without --check" "$asked" \
        "question answered no, with --check (the probe before alone)" "$asked_check" \
        "whole plan, without --check" "$plain" \
        "whole plan, --check, nothing answers at the new addresses" "$silent_after" \
        "whole plan, --check, $answering of 256 answer at their new address" "$answering_after"
    printf '  added by --check: before %.3f s; whole plan %.3f s with silent new addresses, %.3f s with answering ones\n' \
        "$(echo "$asked_check - $asked" | bc)" "$(echo "$silent_after - $plain" | bc)" \
        "$(echo "$answering_after - $plain" | bc)"
}
ip netns exec "$tool_ns" sysctl -qw net.ipv4.ping_group_range="0 2147483647"
measure "ICMP datagram socket (net.ipv4.ping_group_range)"
ip netns exec "$tool_ns" sysctl -qw net.ipv4.ping_group_range="1 0"
measure "raw ICMP socket (CAP_NET_RAW)"
