#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The device at 10.1.2.250 on a link of its own: reached directly, through the subnet's broadcast
# address and through 255.255.255.255. Everything runs in two namespaces made here and removed on
# every way out, joined by a veth pair, so nothing leaves this machine's own network.
set -u
. "$(dirname "$0")/../support/netns_test.sh"
setip=$1
emulator=$2
use_netns_pair krt40
at_exit stop_emulators

ip -n "$tool_ns" addr add 10.1.2.1/24 brd 10.1.2.255 dev "$tool_if"
ip -n "$device_ns" addr add 10.1.2.250/24 brd 10.1.2.255 dev "$device_if"
# Lets 255.255.255.255 leave by the veth.
ip -n "$tool_ns" route add default dev "$tool_if"

start_emulator "$work/emulator.log" ip netns exec "$device_ns" "$emulator" ||
    fail "emulator did not start"
grep -q "naslouchá na 0.0.0.0:8738" "$work/emulator.log" || fail "emulator did not start"

for device in 10.1.2.250 10.1.2.255 255.255.255.255; do
    out=$(ip netns exec "$tool_ns" timeout 60 "$setip" --yes "$device" 10.1.2.100 2>&1)
    code=$?
    [ "$code" = 0 ] || fail "$device: exit $code: $out"
done
accepted=$(grep -c "10.1.2.1:[0-9]*: přijato, nová IP adresa 10.1.2.100" "$work/emulator.log")
[ "$accepted" = 3 ] || fail "expected 3 accepted requests from 10.1.2.1, saw $accepted"
echo "netns: ok"
