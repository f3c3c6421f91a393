#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# krt40-setip --check and --undo on a link of their own: a new address that another host holds
# is refused with nothing sent to port 8738 (nftables counts what leaves the tool's namespace); a
# free one is sent; a device that takes its new address is found there afterwards, and one whose
# acknowledgement is lost is told to have most likely changed; a plan run against emulators and
# its undo plan bring every device back where it started. Everything runs in two namespaces made
# here and removed on every way out, joined by a veth pair, so nothing leaves this machine's own
# network.
set -u
. "$(dirname "$0")/../support/netns_test.sh"
setip=$1
emulator=$2
device=$3
require nft
use_netns_pair krt40c
at_exit stop_emulators

ip -n "$tool_ns" addr add 10.1.2.1/16 dev "$tool_if"
ip -n "$device_ns" addr add 10.1.2.250/16 dev "$device_if"
# Other hosts on the link: they answer ICMP echo, and nothing listens on 8738 there.
ip -n "$device_ns" addr add 10.1.2.77/16 dev "$device_if"
ip -n "$device_ns" addr add 10.1.2.78/16 dev "$device_if"
ip netns exec "$tool_ns" sysctl -qw net.ipv4.ping_group_range="0 2147483647"
ip netns exec "$tool_ns" nft -f - <<'RULES' || fail "nftables in the tool namespace"
table ip sent {
    chain output {
        type filter hook output priority 0;
        udp dport 8738 counter
    }
}
RULES
requests() {
    ip netns exec "$tool_ns" nft list chain ip sent output | sed -n 's/.*counter packets \([0-9]*\).*/\1/p'
}
setip() { ip netns exec "$tool_ns" timeout 60 "$setip" "$@"; }
# start NAME PROGRAM ARGS...: a device in the device namespace, logging to $work/NAME.log. Its
# bound is timeout --foreground, which sends no SIGCONT after the signal that stops the device:
# that would cancel the stop a sanitized build's leak check waits for at exit.
start() {
    local name=$1
    shift
    start_emulator "$work/$name.log" ip netns exec "$device_ns" timeout --foreground 100 "$@" ||
        fail "$name did not start"
}
has_address() { ip -n "$device_ns" -4 -o addr show dev "$device_if" | grep -q " $1/16 "; }

# Taken: refused before anything is sent, in both modes, and a plan lists every such line.
start emulator "$emulator" --bind 10.1.2.250
out=$(setip --yes --check 10.1.2.250 10.1.2.77 2>&1)
code=$?
[ "$code" = 2 ] || fail "taken address: exit $code: $out"
[ "$out" = "Nová IP adresa 10.1.2.77 je obsazená: něco na ní odpovídá na ping.
IP adresa nebyla nastavena. Nic nebylo odesláno." ] || fail "taken address: $out"
printf '10.1.2.250 10.1.2.77\n10.1.2.251 10.1.2.78\n10.1.2.252 10.1.2.90\n' > "$work/taken.csv"
out=$(setip --yes --check --plan "$work/taken.csv" 2>&1)
code=$?
[ "$code" = 2 ] || fail "taken plan: exit $code: $out"
[ "$out" = "Řádek 1: nová IP adresa 10.1.2.77 je obsazená: něco na ní odpovídá na ping.
Řádek 2: nová IP adresa 10.1.2.78 je obsazená: něco na ní odpovídá na ping.
Plán nebyl proveden, nic nebylo odesláno." ] || fail "taken plan: $out"
[ "$(requests)" = 0 ] || fail "$(requests) requests went out for taken addresses"
grep -q "přijato" "$work/emulator.log" && fail "the emulator saw a request"

# Free: sent; the emulator does not move, so nothing answers there afterwards, and the change
# stays acknowledged.
out=$(setip --yes --check 10.1.2.250 10.1.2.60 2>&1)
code=$?
[ "$code" = 0 ] || fail "free address: exit $code: $out"
[ "$out" = "Zařízení potvrdilo novou IP adresu 10.1.2.60.
Na nové IP adrese 10.1.2.60 zatím nic neodpovídá na ping; zařízení změnu potvrdilo a ne každé na ping odpovídá." ] ||
    fail "free address: $out"
[ "$(requests)" = 1 ] || fail "free address: $(requests) requests, expected 1"
stop_emulators
echo "taken refused, free sent: ok"

# A device that moves and acknowledges: it answers at its new address.
start moving "$device" --interface "$device_if" --prefix 16 --move
out=$(setip --yes --check 10.1.2.250 10.1.2.70 2>&1)
code=$?
[ "$code" = 0 ] || fail "acknowledged move: exit $code: $out"
[ "$out" = "Zařízení potvrdilo novou IP adresu 10.1.2.70.
Zařízení odpovídá na nové IP adrese 10.1.2.70." ] || fail "acknowledged move: $out"
stop_emulators

# The acknowledgement lost: the device has moved, and the command says so, with its own code.
start lost "$device" --interface "$device_if" --prefix 16 --move --lose-ack
out=$(setip --yes --check 10.1.2.70 10.1.2.71 2>&1)
code=$?
[ "$code" = 6 ] || fail "lost acknowledgement: exit $code: $out"
echo "$out" | grep -qx "Zařízení se nehlásí." || fail "lost acknowledgement: $out"
echo "$out" | grep -qx "Na nové IP adrese 10.1.2.71 teď něco odpovídá, před změnou neodpovídalo nic: zařízení ji nejspíš převzalo, ztratilo se jen potvrzení." ||
    fail "lost acknowledgement: $out"
has_address 10.1.2.71 || fail "the device did not move"

# The same in a plan, beside a device that is silent and stays put (its requests are dropped on
# the way in): the lost acknowledgement is its own result, the silent one fails outright, and that
# outranks it in the exit code.
ip netns exec "$device_ns" nft -f - <<'RULES' || fail "nftables in the device namespace"
table ip silent {
    chain input {
        type filter hook input priority 0;
        ip daddr 10.1.2.250 udp dport 8738 drop
    }
}
RULES
printf 'zařízení;nová\n10.1.2.71;10.1.2.72\n10.1.2.250;10.1.2.73\n' > "$work/lost.csv"
setip --yes --check --plan "$work/lost.csv" --report "$work/lost-report.csv" --undo "$work/lost-undo.csv" \
    > "$work/lost-table.txt" 2> "$work/lost-err.log"
code=$?
[ "$code" = 1 ] || fail "lost plan: exit $code"
grep -q '^2;10.1.2.71;10.1.2.72;probably-changed;Zařízení se nehlásí. Na nové IP adrese 10.1.2.72 teď něco odpovídá' "$work/lost-report.csv" ||
    fail "lost plan: $(cat "$work/lost-report.csv")"
grep -q '^2;.*;3;answers$' "$work/lost-report.csv" || fail "lost plan at_new: $(cat "$work/lost-report.csv")"
grep -q '^3;10.1.2.250;10.1.2.73;no-reply;Zařízení se nehlásí.;3;[0-9]*;3;silent$' "$work/lost-report.csv" ||
    fail "silent line: $(cat "$work/lost-report.csv")"
grep -q "U 1 zařízení se potvrzení ztratilo" "$work/lost-table.txt" || fail "table: $(cat "$work/lost-table.txt")"
grep -qx "# 10.1.2.72;10.1.2.71" "$work/lost-undo.csv" || fail "undo of the lost line: $(cat "$work/lost-undo.csv")"
ip netns exec "$device_ns" nft delete table ip silent
printf '10.1.2.72;10.1.2.74\n' > "$work/lost1.csv"
setip --yes --check --json --plan "$work/lost1.csv" > "$work/lost1.json" 2>/dev/null
code=$?
[ "$code" = 6 ] || fail "lost plan of one: exit $code"
grep -q '"result":"probably-changed",.*"sent":3,"at_new":"answers"}$' "$work/lost1.json" ||
    fail "lost plan of one: $(cat "$work/lost1.json")"
stop_emulators
echo "moving device: answers at its new address; lost acknowledgement: most likely changed: ok"

# Undo round trip with a device that really moves: plan, undo plan, back where it started.
ip -n "$device_ns" addr flush dev "$device_if"
ip -n "$device_ns" addr add 10.1.2.250/16 dev "$device_if"
start moving "$device" --interface "$device_if" --prefix 16 --move
printf '10.1.2.250,10.1.2.80\n' > "$work/move.csv"
setip --yes --check --plan "$work/move.csv" --undo "$work/back.csv" > /dev/null 2>&1 || fail "move plan"
has_address 10.1.2.80 && ! has_address 10.1.2.250 || fail "the device did not move"
grep -qx "10.1.2.80,10.1.2.250" "$work/back.csv" || fail "undo plan: $(cat "$work/back.csv")"
# This machine still knows 10.1.2.250 from the exchange, and until it asks ARP again (within a
# minute) the check cannot tell that nobody is there: a minute later, as a flushed table has it.
ip -n "$tool_ns" neigh flush all
setip --yes --check --plan "$work/back.csv" --undo "$work/again.csv" > "$work/again.out" 2>&1 ||
    fail "undo plan run: $(cat "$work/again.out")"
has_address 10.1.2.250 && ! has_address 10.1.2.80 || fail "the device is not back"
grep -qx "10.1.2.250,10.1.2.80" "$work/again.csv" || fail "undo of the undo: $(cat "$work/again.csv")"
stop_emulators

# And against 24 emulators, each device's old and new address served, one of them silent: the
# undo plan sends each acknowledged device's address back, and leaves the silent one as a
# comment.
ip -n "$device_ns" addr flush dev "$device_if"
for i in $(seq 24); do
    ip -n "$device_ns" addr add "10.1.3.$i/16" dev "$device_if"
    ip -n "$device_ns" addr add "10.1.4.$i/16" dev "$device_if"
done
start old "$emulator" --bind 10.1.3.1 --count 23
start old24 "$emulator" --bind 10.1.3.24 --silent
start new "$emulator" --bind 10.1.4.1 --count 24
{
    echo "zařízení;nová adresa"
    for i in $(seq 24); do echo "10.1.3.$i;10.1.4.$i"; done
} > "$work/many.csv"
setip --yes --jobs 24 --plan "$work/many.csv" --undo "$work/many-back.csv" > /dev/null 2>&1
code=$?
[ "$code" = 1 ] || fail "many: exit $code, expected 1 for the silent device"
[ "$(grep -c '^10\.1\.4\.[0-9]*;10\.1\.3\.[0-9]*$' "$work/many-back.csv")" = 23 ] || fail "undo plan: $(cat "$work/many-back.csv")"
grep -qx "# 10.1.4.24;10.1.3.24" "$work/many-back.csv" || fail "silent line not commented: $(cat "$work/many-back.csv")"
setip --yes --jobs 24 --plan "$work/many-back.csv" > /dev/null 2>&1 || fail "undo plan run"
for i in $(seq 23); do
    grep -q "přijato, nová IP adresa 10.1.4.$i\b" "$work/old.log" || fail "10.1.3.$i did not get 10.1.4.$i"
    grep -q "přijato, nová IP adresa 10.1.3.$i\b" "$work/new.log" || fail "10.1.4.$i did not get 10.1.3.$i back"
done
grep -q "nová IP adresa 10.1.3.24\b" "$work/new.log" && fail "the silent device was put back"
[ "$(grep -c "přijato" "$work/new.log")" = 23 ] || fail "the undo plan sent $(grep -c "přijato" "$work/new.log") requests, expected 23"
echo "undo round trip: ok"
