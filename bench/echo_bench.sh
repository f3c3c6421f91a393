#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# ICMP echo figures: 256 addresses that answer (on the far end of a veth pair) and 256 that
# nobody holds, with the default schedule (3 tries in 1 s), by ping socket and by raw socket.
# Runs in a namespace pair made here and removed on every way out, so nothing leaves this
# machine's own network. Needs root and iproute2.
# Usage: bench/echo_bench.sh [BUILD]   (default build/release)
set -u
cd "$(dirname "$0")/.."
build=${1:-build/release}
probe=$build/tests/echo_probe_run
[ "$(id -u)" = 0 ] && command -v ip >/dev/null || { echo "needs root and iproute2" >&2; exit 2; }
[ -x "$probe" ] || { echo "build $build first" >&2; exit 2; }
. tests/support/fixture.sh
. tests/support/netns_pair.sh
at_exit remove_netns_pair

make_netns_pair krt40i || fail "cannot make namespaces"
ip -n "$tool_ns" addr add 10.79.0.1/16 dev "$tool_if"
answering=()
silent=()
for i in $(seq 0 255); do
    ip -n "$device_ns" addr add "10.79.1.$i/16" dev "$device_if" || fail "address 10.79.1.$i"
    answering+=("10.79.1.$i")
    silent+=("10.79.2.$i")
done

for range in "0 2147483647:ping socket" "1 0:raw socket"; do
    ip netns exec "$tool_ns" sysctl -qw net.ipv4.ping_group_range="${range%%:*}"
    for set in answering silent; do
        declare -n addresses=$set
        ip netns exec "$tool_ns" "$probe" 3 1000 "${addresses[@]}" > "$work/out" || fail "probe"
        echo "${range#*:}, 256 $set: $(grep -c ' answered ' "$work/out") answered," \
             "$(grep -c ' not-answered 3 ' "$work/out") unanswered after 3 tries," \
             "$(tail -n 1 "$work/out" | cut -d' ' -f2-)"
    done
done
