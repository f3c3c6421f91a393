#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Addresses that end in .0 or .255 on real subnets: with the tool on 10.63.0.0/24 and
# 10.64.0.0/23, and a route to 10.81.0.0/16 over the link that is no subnet of its own, a plan
# whose DEVICE or NEW lies outside the tool's subnets and ends so is refused, and so is a NEW that
# is the tool's own address or loopback: nothing leaves, as the link's counters show. Inside the
# tool's /23, 10.64.0.255 is a device and is sent to without the option; behind the route,
# 10.81.0.255 is one only with --allow-edge-octet, and the undo plan leaves its way back to the
# user. Everything runs in two namespaces made here and removed on every way out, joined by a
# veth pair, so nothing leaves this machine.
set -u
. "$(dirname "$0")/../support/netns_test.sh"
setip=$1
emulator=$2
use_netns_pair krt40e
at_exit stop_emulators

quiet_netns_pair
ip -n "$tool_ns" addr add 10.63.0.1/24 dev "$tool_if"
ip -n "$tool_ns" addr add 10.64.0.1/23 dev "$tool_if"
ip -n "$tool_ns" route add 10.81.0.0/16 dev "$tool_if"
# The way back from the devices behind the route.
ip -n "$device_ns" addr add 10.63.0.2/24 dev "$device_if"
serve_devices "$work/remote.log" 10.81.0.255/23 1
serve_devices "$work/local.log" 10.64.0.255/23 1

setip() { ip netns exec "$tool_ns" timeout 60 "$setip" --yes "$@"; }
sent_before=$(link_counter "$tool_ns" "$tool_if" tx_packets)

printf '%s\n' "zařízení;nová" "10.81.0.255;10.81.1.10" "10.63.0.20;10.82.0.0" \
    "10.63.0.21;10.63.0.1" "10.63.0.22;127.0.0.1" "10.64.0.255;10.64.1.10" > "$work/refused.csv"
setip --plan "$work/refused.csv" > "$work/refused.out" 2> "$work/refused.err"
code=$?
[ "$code" = 2 ] || fail "refused plan: exit $code"
hint="Je-li to adresa jednoho zařízení (třeba v podsíti /23), povolte ji volbou --allow-edge-octet."
expected="Řádek 2: ZAŘÍZENÍ 10.81.0.255 není v žádné podsíti tohoto počítače a končí na .255: za routerem může být broadcastem své podsítě a oslovit všechna zařízení v ní. $hint
Řádek 3: NOVÁ 10.82.0.0 není v žádné podsíti tohoto počítače a končí na .0: za routerem může být adresou své podsítě; zařízení by na ní nebylo k zastižení. $hint
Řádek 4: NOVÁ 10.63.0.1 je IP adresa tohoto počítače; zařízení by na ní nebylo k zastižení, odpovídal by tento počítač.
Řádek 5: NOVÁ 127.0.0.1 je z rozsahu 127.0.0.0/8, kde je jen tento počítač sám; zařízení by na ní nebylo k zastižení.
Plán nebyl proveden, nic nebylo odesláno."
[ "$(cat "$work/refused.err")" = "$expected" ] || fail "refused plan said: $(cat "$work/refused.err")"
[ ! -s "$work/refused.out" ] || fail "refused plan wrote results"
# The tool has ended: whatever it sent, an ARP request included, has been counted.
[ "$(link_counter "$tool_ns" "$tool_if" tx_packets)" = "$sent_before" ] ||
    fail "the tool sent $(($(link_counter "$tool_ns" "$tool_if" tx_packets) - sent_before)) packets"
! grep -q "přijato" "$work/remote.log" "$work/local.log" || fail "a device received a request"

# Inside the tool's own /23, .255 is a device's address: sent without the option.
printf '10.64.0.255;10.64.1.10\n' > "$work/local.csv"
setip --json --plan "$work/local.csv" --undo "$work/local-undo.csv" > "$work/local.json" \
    2> "$work/local.err" || fail "local plan: exit $?: $(cat "$work/local.err")"
grep -q '"result":"acknowledged"' "$work/local.json" || fail "local plan: $(cat "$work/local.json")"
[ "$(accepted "$work/local.log" 10.64.1.10)" = 1 ] || fail "the device in the /23 saw no request"
[ "$(link_counter "$tool_ns" "$tool_if" tx_packets)" -gt "$sent_before" ] || fail "counters do not move"
grep -qx "10.64.1.10;10.64.0.255" "$work/local-undo.csv" ||
    fail "local undo plan: $(cat "$work/local-undo.csv")"

# Behind the route, with the option: one device takes it; its way back is left to the user.
printf '10.81.0.255;10.81.1.10\n' > "$work/remote.csv"
setip --allow-edge-octet --json --plan "$work/remote.csv" --undo "$work/remote-undo.csv" \
    > "$work/remote.json" 2> "$work/remote.err" || fail "remote plan: exit $?: $(cat "$work/remote.err")"
grep -q '"result":"acknowledged"' "$work/remote.json" || fail "remote plan: $(cat "$work/remote.json")"
[ "$(accepted "$work/remote.log" 10.81.1.10)" = 1 ] || fail "the device behind the route saw no request"
{ grep -q "^# Vrací se 0 z 1 řádků plánu" "$work/remote-undo.csv" &&
    grep -qx "# 10.81.1.10;10.81.0.255" "$work/remote-undo.csv"; } ||
    fail "remote undo plan: $(cat "$work/remote-undo.csv")"
# Taken back by hand, the way back goes out with the option only.
sed 's/^# 10.81.1.10;/10.81.1.10;/' "$work/remote-undo.csv" > "$work/back.csv"
setip --plan "$work/back.csv" > /dev/null 2> "$work/back.err"
code=$?
[ "$code" = 2 ] || fail "way back without the option: exit $code"
grep -q "^Řádek 5: NOVÁ 10.81.0.255 není v žádné podsíti tohoto počítače" "$work/back.err" ||
    fail "way back without the option said: $(cat "$work/back.err")"
echo "plan, edge octets: ok"
