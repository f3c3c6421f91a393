#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# krt40-setip --check against what the wire shows, run without privileges over an ICMP datagram
# socket: a host that answers echo with an ICMP error from the new address itself (admin
# prohibited, port unreachable) holds it; so does one that drops echo and answers ARP; a new
# address behind a gateway that never answers ARP, or behind a router that answers with net
# unreachable or prohibited, cannot be probed; an on-link address with no host is free, and the
# plan runs. And "sent" as the wire has it: a DEVICE on our link that never answers ARP got no
# request (nftables on the devices' side of the link counts every frame to port 8738), and its
# line says so, counts 0 sent and has no way back. The devices' namespace is the hosts and the
# router at once; everything runs in the two namespaces made here and removed on every way out.
set -u
. "$(dirname "$0")/../support/netns_test.sh"
setip=$1
emulator=$2
require nft setpriv
use_netns_pair krt40v
at_exit stop_emulators

ip -n "$tool_ns" addr add 10.20.0.1/24 dev "$tool_if"
# A router sends a sender only so many ICMP errors a second; each case behind it asks from an
# address of its own, so that none gets silence for the errors another one used up.
ip -n "$tool_ns" route add 10.21.0.0/16 via 10.20.0.254
for net in 5 6 7 9; do
    ip -n "$tool_ns" addr add "10.20.0.1$net/24" dev "$tool_if"
    ip -n "$tool_ns" route add "10.21.$net.0/24" via 10.20.0.254 src "10.20.0.1$net"
done
# No one holds 10.20.0.253: a gateway that never answers ARP.
ip -n "$tool_ns" route add 10.22.0.0/16 via 10.20.0.253
for address in 10.20.0.254 10.20.0.250 10.20.0.3 10.20.0.4 10.20.0.5; do
    ip -n "$device_ns" addr add "$address/24" dev "$device_if"
done
ip netns exec "$device_ns" sysctl -qw net.ipv4.ip_forward=1
# Behind the router: 10.21.5.0/24 unreachable, 10.21.6.0/24 prohibited, the rest of 10.21.0.0/16
# no route at all (net unreachable).
ip -n "$device_ns" route add unreachable 10.21.5.0/24
ip -n "$device_ns" route add prohibit 10.21.6.0/24
ip -n "$device_ns" route add prohibit 10.21.7.0/24
ip netns exec "$tool_ns" sysctl -qw net.ipv4.ping_group_range="0 2147483647"
ip netns exec "$device_ns" nft -f - <<'RULES' || fail "nftables in the device namespace"
table ip hosts {
    chain input {
        type filter hook input priority 0;
        ip daddr 10.20.0.3 icmp type echo-request drop
        ip daddr 10.20.0.4 icmp type echo-request reject with icmp type port-unreachable
        ip daddr 10.20.0.5 icmp type echo-request reject with icmp type admin-prohibited
    }
}
RULES
# What reaches the devices' end of the link, before any of their own filtering.
ip netns exec "$device_ns" nft -f - <<RULES || fail "nftables on the devices' link"
table netdev wire {
    chain ingress {
        type filter hook ingress device "$device_if" priority 0;
        udp dport 8738 counter
    }
}
RULES
requests() {
    ip netns exec "$device_ns" nft list chain netdev wire ingress |
        sed -n 's/.*counter packets \([0-9]*\).*/\1/p'
}
as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
# The plans, reports and undo plans are nobody's to read and write.
chmod 0777 "$work"
setip() { ip netns exec "$tool_ns" timeout 90 "${as_nobody[@]}" "$setip" "$@"; }
# timeout --foreground sends no SIGCONT after the signal that stops the emulator, which would
# cancel the stop a sanitized build's leak check waits for at exit.
start_emulator "$work/emulator.log" ip netns exec "$device_ns" timeout --foreground 200 "$emulator" \
    --bind 10.20.0.250 || fail "the emulator did not start"

# One row a new address: what --check must say of it and the exit code; nothing may be sent.
while IFS='|' read -r new code said; do
    out=$(setip --yes --check 10.20.0.250 "$new" 2>&1)
    got=$?
    [ "$got" = "$code" ] || fail "$new: exit $got, expected $code: $out"
    [ "$(echo "$out" | head -n 1)" = "$said" ] || fail "$new: $out"
    echo "$new: exit $code, ${said%%:*}"
done <<'ROWS'
10.20.0.5|2|Nová IP adresa 10.20.0.5 je obsazená: na ping z ní přišla chybová zpráva ICMP (komunikace zakázaná správcem).
10.20.0.4|2|Nová IP adresa 10.20.0.4 je obsazená: na ping z ní přišla chybová zpráva ICMP (port nedosažitelný).
10.20.0.3|2|Nová IP adresa 10.20.0.3 je obsazená: na ping neodpovídá, na dotaz ARP ale ano.
10.22.0.7|4|Nelze ověřit, že je nová IP adresa 10.22.0.7 volná. Odezvu adresy nelze zjistit: žádný dotaz neodešel, brána 10.20.0.253 neodpovídá na ARP.
10.21.5.1|4|Nelze ověřit, že je nová IP adresa 10.21.5.1 volná. Odezvu adresy nelze zjistit: směrovač 10.20.0.254 odpověděl chybou ICMP (počítač nedosažitelný).
10.21.6.1|4|Nelze ověřit, že je nová IP adresa 10.21.6.1 volná. Odezvu adresy nelze zjistit: směrovač 10.20.0.254 odpověděl chybou ICMP (komunikace zakázaná správcem).
10.21.9.1|4|Nelze ověřit, že je nová IP adresa 10.21.9.1 volná. Odezvu adresy nelze zjistit: směrovač 10.20.0.254 odpověděl chybou ICMP (síť nedosažitelná).
ROWS
[ "$(requests)" = 0 ] || fail "$(requests) requests went out for addresses that were not free"
# Asked again at once, the host that drops echo is known to this machine, which sends to it
# without asking ARP: that is never free.
out=$(setip --yes --check 10.20.0.250 10.20.0.3 2>&1)
code=$?
[ "$code" = 2 ] || [ "$code" = 4 ] || fail "10.20.0.3 known from before: exit $code: $out"
[ "$(requests)" = 0 ] || fail "a request went out to a host known from before"
echo "10.20.0.3 known from before: exit $code, never free"

# A plan of such lines: a router sends only so many errors a second, so the silence of the
# addresses it held back errors for is no evidence either, and none of them counts as free.
for i in $(seq 1 40); do echo "10.20.0.$((100 + i));10.21.7.$i"; done > "$work/router.csv"
out=$(setip --yes --check --plan "$work/router.csv" 2>&1)
code=$?
[ "$code" = 4 ] || fail "plan behind a prohibiting router: exit $code: $out"
# Twenty lines told, then the count of the rest: all 40 are not probed.
[ "$(echo "$out" | grep -c '^Řádek [0-9]*: nelze ověřit')" = 20 ] || fail "plan behind the router: $out"
echo "$out" | grep -qx "… a ještě 20 dalších chyb." || fail "plan behind the router: $out"
[ "$(requests)" = 0 ] || fail "the plan behind the router sent $(requests) requests"
echo "40 new addresses behind a prohibiting router: none free, nothing sent: ok"

# On our link with no host: free after twelve unanswered ARP requests, and the request goes.
start=$(date +%s)
out=$(setip --yes --check 10.20.0.250 10.20.0.60 2>&1)
code=$?
took=$(($(date +%s) - start))
[ "$code" = 0 ] || fail "free on-link address: exit $code: $out"
echo "$out" | grep -qx "Zařízení potvrdilo novou IP adresu 10.20.0.60." || fail "free: $out"
[ "$(requests)" = 1 ] || fail "free on-link address: $(requests) requests, expected 1"
echo "10.20.0.60 (nobody on the link): free, sent; the check before and after took ${took} s"

# A DEVICE on our link that never answers ARP: nothing reaches any device, and the results say
# so in every form; the line needs no way back.
printf 'zařízení;nová\n10.20.0.250;10.20.0.61\n10.20.0.77;10.20.0.62\n' > "$work/plan.csv"
setip --yes --plan "$work/plan.csv" --report "$work/report.csv" --undo "$work/undo.csv" \
    > "$work/table.txt" 2> "$work/err.log"
code=$?
[ "$code" = 1 ] || fail "plan with a device nobody holds: exit $code"
[ "$(requests)" = 2 ] || fail "$(requests) requests on the wire, expected 2 (one line acknowledged)"
said="Na adrese 10.20.0.77 nic neodpovídá na ARP: žádný požadavek nedošel k žádnému zařízení."
grep -qx "3;10.20.0.77;10.20.0.62;no-reply;Zařízení se nehlásí. $said;3;[0-9]*;0" "$work/report.csv" ||
    fail "report: $(cat "$work/report.csv")"
grep -q "^3 .*Zařízení se nehlásí. $said$" "$work/table.txt" || fail "table: $(cat "$work/table.txt")"
grep -q "odesláno\|mohly dojít" "$work/table.txt" && fail "table says requests may have arrived: $(cat "$work/table.txt")"
grep -q "10.20.0.62;10.20.0.77" "$work/undo.csv" && fail "undo plan brings it back: $(cat "$work/undo.csv")"
grep -qx "# řádek 3, 10.20.0.77 → 10.20.0.62: nepotvrzeno (Zařízení se nehlásí. $said)." "$work/undo.csv" ||
    fail "undo plan: $(cat "$work/undo.csv")"
out=$(setip --yes 10.20.0.78 10.20.0.63 2>&1)
code=$?
[ "$code" = 1 ] || fail "single device nobody holds: exit $code: $out"
[ "$out" = "Zařízení se nehlásí.
Na adrese 10.20.0.78 nic neodpovídá na ARP: žádný požadavek nedošel k žádnému zařízení." ] ||
    fail "single device nobody holds: $out"
[ "$(requests)" = 2 ] || fail "$(requests) requests on the wire after the single device, expected 2"
echo "a device nobody holds on the link: sent 0, no way back: ok"
echo "check evidence: ok"
