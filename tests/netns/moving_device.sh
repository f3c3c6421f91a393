#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A device that takes its new address in its own namespace: krt40-setip against it, with the
# acknowledgement sent and lost, then ICMP echo at the new address from the tool's namespace
# tells whether the device moved. Everything runs in two namespaces made here and removed on
# every way out, joined by a veth pair, so nothing leaves this machine's own network.
set -u
. "$(dirname "$0")/../support/netns_test.sh"
setip=$1
device=$2
probe=$3
use_netns_pair krt40m
at_exit stop_emulators

ip -n "$tool_ns" addr add 10.1.2.1/24 dev "$tool_if"
ip -n "$device_ns" addr add 10.1.2.250/24 dev "$device_if"
ip netns exec "$device_ns" sysctl -qw net.ipv4.ping_group_range="1 0"
ip netns exec "$tool_ns" sysctl -qw net.ipv4.ping_group_range="0 2147483647"

# The device is bounded by timeout --foreground, which passes a signal to stop on and sends no
# SIGCONT after it: that would cancel the stop a sanitized build's leak check waits for at exit
# and leave the device hanging there.
start_device() {
    start_emulator "$work/device.log" ip netns exec "$device_ns" timeout --foreground 120 "$device" \
        --interface "$device_if" "$@" || fail "device did not start"
}
# answers ADDRESS...: what ICMP echo from the tool's namespace finds at each address.
answers() {
    ip netns exec "$tool_ns" "$probe" 3 1000 "$@" | sed -n '2,$p' | grep -v '^elapsed' | cut -d' ' -f1-2 | tr '\n' ' '
}
has_address() { ip -n "$device_ns" -4 -o addr show dev "$device_if" | grep -q " $1/24 "; }
refused() { grep -q odmítnuto "$work/device.log"; }

# A request that is not one: nothing taken, nothing acknowledged.
start_device --move
ip netns exec "$tool_ns" bash -c 'printf "1234" > /dev/udp/10.1.2.250/8738' || fail "sending junk"
wait_until 60 refused || fail "junk not logged"
grep -q "10.1.2.1 → 10.1.2.250: odmítnuto, délka 4 B místo 1049 B" "$work/device.log" || fail "junk not refused"
[ "$(ip -n "$device_ns" -4 -o addr show dev "$device_if" | wc -l)" = 1 ] || fail "junk changed the addresses"

# Acknowledged: the device has left 10.1.2.250 for 10.1.2.77, and answers there only.
out=$(ip netns exec "$tool_ns" timeout 60 "$setip" --yes 10.1.2.250 10.1.2.77 2>&1) ||
    fail "acknowledged move: $out"
{ has_address 10.1.2.77 && ! has_address 10.1.2.250; } || fail "device did not move"
[ "$(answers 10.1.2.77 10.1.2.250)" = "10.1.2.77 answered 10.1.2.250 not-answered " ] ||
    fail "echo after the acknowledged move: $(answers 10.1.2.77 10.1.2.250)"
stop_emulators
echo "acknowledged move: ok, the device answers at its new address"

# The acknowledgement lost: the tool says the device does not answer, after its one request
# that reached the old address, yet the device answers at the new one.
start_device --move --lose-ack
out=$(ip netns exec "$tool_ns" timeout 60 "$setip" --yes 10.1.2.77 10.1.2.88 2>&1)
code=$?
[ "$code" = 1 ] || fail "lost acknowledgement: exit $code: $out"
echo "$out" | grep -q "Zařízení se nehlásí." || fail "lost acknowledgement: $out"
drain_devices "$work/device.log" 10.1.2.88 1
[ "$(grep -c "přijato, nová IP adresa 10.1.2.88, převzata, stará odebrána, potvrzení ztraceno" "$work/device.log")" = 1 ] ||
    fail "the device should have seen one request"
[ "$(answers 10.1.2.88 10.1.2.77)" = "10.1.2.88 answered 10.1.2.77 not-answered " ] ||
    fail "echo after the lost acknowledgement: $(answers 10.1.2.88 10.1.2.77)"
stop_emulators
echo "lost acknowledgement: ok, the device has most likely moved"

# Without --move the device keeps its address too, and repeated requests are taken each time.
start_device --lose-ack
out=$(ip netns exec "$tool_ns" timeout 60 "$setip" --yes 10.1.2.88 10.1.2.99 2>&1)
code=$?
drain_devices "$work/device.log" 10.1.2.88 1
[ "$(grep -c "přijato, nová IP adresa 10.1.2.99, převzata, potvrzení ztraceno" "$work/device.log")" = 3 ] ||
    fail "three requests, each taken; the tool ended $code: $out"
[ "$(answers 10.1.2.99 10.1.2.88)" = "10.1.2.99 answered 10.1.2.88 answered " ] ||
    fail "echo with both addresses: $(answers 10.1.2.99 10.1.2.88)"
echo "moving device: ok"
