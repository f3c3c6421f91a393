#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A plan line reaches one device or none: with the tool on 10.61.0.0/24 and two devices on that
# link, a plan naming the subnet's broadcast, its network address and a group is refused before
# anything is sent; the link's packet counters and the devices' logs show that nothing went out.
# A good plan to the same devices then reaches each once. Everything runs in two namespaces made
# here and removed on every way out, joined by a veth pair, so nothing leaves this machine.
set -u
. "$(dirname "$0")/../support/netns_test.sh"
setip=$1
emulator=$2
use_netns_pair krt40b
at_exit stop_emulators

quiet_netns_pair
ip -n "$tool_ns" addr add 10.61.0.1/24 brd 10.61.0.255 dev "$tool_if"
# Lets a group address leave by the veth, were it ever sent to.
ip -n "$tool_ns" route add default dev "$tool_if"
serve_devices "$work/devices.log" 10.61.0.10/24 2

sent_before=$(link_counter "$tool_ns" "$tool_if" tx_packets)
seen_before=$(link_counter "$device_ns" "$device_if" rx_packets)

printf '%s\n' "zařízení;nová" "10.61.0.10;10.62.0.10" "10.61.0.255;10.62.0.1" \
    "224.0.0.1;10.62.0.2" "10.61.0.0;10.62.0.3" > "$work/plan.csv"
ip netns exec "$tool_ns" timeout 60 "$setip" --yes --plan "$work/plan.csv" \
    > "$work/refused.out" 2> "$work/refused.err"
code=$?
[ "$code" = 2 ] || fail "refused plan: exit $code"
expected="Řádek 3: ZAŘÍZENÍ 10.61.0.255 je broadcast podsítě 10.61.0.0/24 tohoto počítače a oslovilo by všechna zařízení v ní.
Řádek 4: ZAŘÍZENÍ 224.0.0.1 je adresa skupiny (multicast) a oslovilo by všechna zařízení v ní.
Řádek 5: ZAŘÍZENÍ 10.61.0.0 je adresa podsítě 10.61.0.0/24 tohoto počítače, ne zařízení; mohla by oslovit všechna zařízení v ní.
Plán nebyl proveden, nic nebylo odesláno."
[ "$(cat "$work/refused.err")" = "$expected" ] || fail "refused plan said: $(cat "$work/refused.err")"
[ ! -s "$work/refused.out" ] || fail "refused plan wrote results"

# The veth has no queue: a packet is counted at both its ends within the send, so once the tool
# has ended the counters hold all it sent. A marker to each device, logged after anything that
# reached the device before it, then shows what the devices took.
ip -n "$tool_ns" link show dev "$tool_if" | grep -q " qdisc noqueue " ||
    fail "the tool's veth has a queue: $(ip -n "$tool_ns" link show dev "$tool_if")"
[ "$(link_counter "$tool_ns" "$tool_if" tx_packets)" = "$sent_before" ] ||
    fail "the tool sent $(($(link_counter "$tool_ns" "$tool_if" tx_packets) - sent_before)) packets"
[ "$(link_counter "$device_ns" "$device_if" rx_packets)" = "$seen_before" ] ||
    fail "the devices' link received packets"
drain_devices "$work/devices.log" 10.61.0.10 2
! grep -q "přijato" "$work/devices.log" || fail "a device received a request"
sent_before=$(link_counter "$tool_ns" "$tool_if" tx_packets)

# The same devices do answer a plan that names each of them.
printf '%s\n' "10.61.0.10;10.62.0.10" "10.61.0.11;10.62.0.11" > "$work/good.csv"
ip netns exec "$tool_ns" timeout 60 "$setip" --yes --json --plan "$work/good.csv" \
    > "$work/good.json" 2> "$work/good.err" || fail "good plan: exit $?"
[ "$(grep -c '"result":"acknowledged"' "$work/good.json")" = 2 ] || fail "good plan: $(cat "$work/good.json")"
for device in 10 11; do
    seen=$(accepted "$work/devices.log" "10.62.0.$device")
    [ "$seen" = 1 ] || fail "device 10.61.0.$device saw $seen requests, expected 1"
done
[ "$(link_counter "$tool_ns" "$tool_if" tx_packets)" -gt "$sent_before" ] || fail "counters do not move"
echo "plan, one device a line: ok"
