#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# How often the check before the change misses a host that is there, at 30 % loss each way on
# the link (every frame: ARP, echo and their answers). Every probed address is occupied: on the
# tool's own link (found by ARP, twelve requests) and behind a gateway (found by echo, twelve
# requests in 2 s). A miss is an occupied address found free; the schedule's own figure is
# 0.51^12 ≈ 1 in 3,200 (a request and its answer both pass with 0.7 × 0.7 = 0.49). For
# comparison, the old schedule (3 echo requests in 1 s, no ARP count) on the same addresses.
# The loss is tc netem's where the kernel has it, else nftables dropping at random on both ends.
# Runs in a namespace pair made here and removed on every way out, so nothing leaves this
# machine's own network. Needs root, iproute2 and nft.
# Usage: bench/check_loss_bench.sh [BUILD] [ADDRESSES] [ROUNDS]   (build/release, 128, 10)
set -u
cd "$(dirname "$0")/.."
build=${1:-build/release}
count=${2:-128}
rounds=${3:-10}
probe=$build/tests/echo_probe_run
[ "$(id -u)" = 0 ] && command -v ip >/dev/null && command -v nft >/dev/null ||
    { echo "needs root, iproute2 and nft" >&2; exit 2; }
[ -x "$probe" ] || { echo "build $build first" >&2; exit 2; }
. tests/support/fixture.sh
. tests/support/netns_pair.sh
at_exit remove_netns_pair

make_netns_pair krt40z || fail "cannot make namespaces"
ip -n "$tool_ns" addr add 10.30.0.1/16 dev "$tool_if"
ip -n "$tool_ns" route add 10.31.0.0/16 via 10.30.0.254
ip -n "$device_ns" addr add 10.30.0.254/16 dev "$device_if"
onlink=()
routed=()
for i in $(seq 1 "$count"); do
    onlink+=("10.30.$((1 + i / 256)).$((i % 256))")
    routed+=("10.31.$((1 + i / 256)).$((i % 256))")
done
{
    for address in "${onlink[@]}"; do echo "addr add $address/16 dev $device_if"; done
    for address in "${routed[@]}"; do echo "addr add $address/32 dev lo"; done
} | ip -n "$device_ns" -batch - || fail "addresses"
ip netns exec "$tool_ns" sysctl -qw net.ipv4.ping_group_range="0 2147483647"

if ip netns exec "$tool_ns" tc qdisc add dev "$tool_if" root netem loss 30% 2>/dev/null &&
    ip netns exec "$device_ns" tc qdisc add dev "$device_if" root netem loss 30%; then
    loss="tc netem, 30 % on each end's way out"
else
    for side in tool device; do
        ns=${side}_ns
        dev=${side}_if
        ip netns exec "${!ns}" nft -f - <<RULES || fail "nftables loss on the $side side"
table netdev loss {
    chain ingress {
        type filter hook ingress device "${!dev}" priority 0;
        numgen random mod 100 < 30 drop
    }
}
RULES
    done
    loss="nftables, 30 % of what reaches each end (tc netem is not in this kernel)"
fi

# tally NAME FILE: adds the answers of FILE's addresses to NAME's counts.
declare -A found=()
tally() {
    local name=$1 file=$2
    found[$name.answered]=$((${found[$name.answered]:-0} + $(grep -c ' answered ' "$file")))
    found[$name.free]=$((${found[$name.free]:-0} + $(grep -c ' not-answered ' "$file")))
    found[$name.unknown]=$((${found[$name.unknown]:-0} + $(grep -c ' cannot-probe ' "$file")))
}

seconds=0
for round in $(seq 1 "$rounds"); do
    # Each round finds its neighbours anew, as a check a while after the last one would.
    for schedule in "12 2000 --arp 12 20000:now" "3 1000:old"; do
        ip -n "$tool_ns" neigh flush all
        start=$(date +%s.%N)
        # shellcheck disable=SC2086
        ip netns exec "$tool_ns" "$probe" ${schedule%%:*} "${onlink[@]}" "${routed[@]}" \
            > "$work/out" || fail "probe"
        [ "${schedule#*:}" = now ] && seconds=$(echo "$seconds + $(date +%s.%N) - $start" | bc)
        sed -n "2,$((count + 1))p" "$work/out" > "$work/onlink"
        sed -n "$((count + 2)),$((2 * count + 1))p" "$work/out" > "$work/routed"
        tally "${schedule#*:}.onlink" "$work/onlink"
        tally "${schedule#*:}.routed" "$work/routed"
    done
done

echo "loss: $loss"
echo "$rounds rounds of $count occupied addresses on the link and $count behind a gateway"
printf '  %-44s %9s %9s %11s %12s\n' "schedule, path" answered "free" "not probed" "miss rate"
for name in now.onlink now.routed old.onlink old.routed; do
    total=$((found[$name.answered] + found[$name.free] + found[$name.unknown]))
    printf '  %-44s %9d %9d %11d %12s\n' "$name" "${found[$name.answered]}" "${found[$name.free]}" \
        "${found[$name.unknown]}" "$(echo "scale=5; ${found[$name.free]} / $total" | bc)"
done
echo "  (now: 12 echo requests in 2 s and 12 ARP requests on the link; old: 3 in 1 s)"
printf '  the schedule of now: 0.51^12 = %s expected; a round took %.1f s\n' \
    "$(echo "scale=6; e(12 * l(0.51))" | bc -l)" "$(echo "$seconds / $rounds" | bc -l)"
