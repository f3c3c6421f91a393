#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The system's ICMP echo, by each way Linux offers it: a datagram socket where
# net.ipv4.ping_group_range allows it, a raw socket with CAP_NET_RAW, and neither. A device
# namespace holds two addresses, one of which lets only the third echo request through; nftables
# in the tool's namespace counts what goes out, so that every count of tries is seen on the
# wire. Everything runs in two namespaces made here and removed on every way out.
set -u
. "$(dirname "$0")/../support/netns_test.sh"
probe=$1
require nft setpriv
use_netns_pair krt40e
ip -n "$tool_ns" addr add 10.77.0.1/24 dev "$tool_if"
ip -n "$tool_ns" addr add 10.76.0.1/16 dev "$tool_if"
# Every send to 10.9.0.0/24 is refused at once as unreachable: nothing goes out.
ip -n "$tool_ns" route add unreachable 10.9.0.0/24
ip -n "$device_ns" addr add 10.77.0.3/24 dev "$device_if"
ip -n "$device_ns" addr add 10.77.0.4/24 dev "$device_if"
# hold_back_two: 10.77.0.3 lets its next two echo requests (44 bytes each) fall.
hold_back_two() {
    ip netns exec "$device_ns" nft delete table ip late 2>/dev/null
    ip netns exec "$device_ns" nft -f - <<'RULES' || fail "nftables in the device namespace"
table ip late {
    chain input {
        type filter hook input priority 0;
        ip daddr 10.77.0.3 icmp type echo-request quota until 88 bytes drop
    }
}
RULES
}
ip netns exec "$tool_ns" nft -f - <<'RULES' || fail "nftables in the tool namespace"
table ip sent {
    chain output {
        type filter hook output priority 0;
        icmp type echo-request ip daddr 10.77.0.2 counter
        icmp type echo-request ip daddr 10.77.0.3 counter
        icmp type echo-request ip daddr != 127.0.0.0/8 counter
        icmp type echo-request ip daddr 10.76.0.0/16 counter
    }
}
RULES

# counters: echo requests sent so far to 10.77.0.2, to 10.77.0.3, off loopback in all, and to
# 10.76.0.0/16.
counters() {
    ip netns exec "$tool_ns" nft list chain ip sent output |
        sed -n 's/.*counter packets \([0-9]*\).*/\1/p' | tr '\n' ' ' | sed 's/ $//'
}
ping_range() { ip netns exec "$tool_ns" sysctl -qw net.ipv4.ping_group_range="$1" || fail "sysctl $1"; }
as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
without_raw=(setpriv --inh-caps=-all --bounding-set=-net_raw)

# run [PREFIX...] -- TRIES TIMEOUT ADDRESS...: the probe in the tool namespace, its output in
# $work/probe.log.
run() {
    local prefix=()
    while [ "$1" != -- ]; do prefix+=("$1"); shift; done
    shift
    ip netns exec "$tool_ns" timeout 30 "${prefix[@]}" "$probe" "$@" > "$work/probe.log" 2>&1 ||
        fail "probe exited $?"
}
expect_line() { grep -qxF -- "$1" "$work/probe.log" || fail "expected line '$1'"; }

rows=0
# One row a way of asking: the namespace's ping group range (first:last), who runs the probe,
# the method it must find.
while read -r range who method; do
    rows=$((rows + 1))
    range=${range/:/ }
    ping_range "$range"
    hold_back_two
    prefix=()
    [ "$who" = nobody ] && prefix=("${as_nobody[@]}")
    [ "$who" = root-without-raw ] && prefix=("${without_raw[@]}")
    before=$(counters)
    run "${prefix[@]}" -- 3 1000 127.0.0.1 10.77.0.2 127.0.0.7 10.77.0.1 10.77.0.4 10.77.0.3 \
        127.0.0.1 10.77.0.255 10.78.0.1 10.9.0.1
    head -n 1 "$work/probe.log" | grep -q "^method $method " || fail "$range/$who: method: $(head -n 1 "$work/probe.log")"
    read -r before2 before3 before_all _ <<< "$before"
    read -r after2 after3 after_all _ <<< "$(counters)"
    if [ "$method" = none ]; then
        grep -q "net.ipv4.ping_group_range" "$work/probe.log" || fail "$range/$who: no advice"
        [ "$(grep -c ' cannot-probe 0 not-probed 0 Odezvu adres nelze zjistit: systém tomuto programu nedovolí' "$work/probe.log")" = 10 ] ||
            fail "$range/$who: every address should be refused alike"
        [ "$after_all" = "$before_all" ] || fail "$range/$who: sent $((after_all - before_all)) requests without a method"
        echo "$range as $who: $method, nothing sent"
        continue
    fi
    # In the order given, a repeated address answered twice.
    [ "$(sed -n '2,11p' "$work/probe.log" | cut -d' ' -f1-3 | tr '\n' '/')" = \
      "127.0.0.1 answered 1/10.77.0.2 not-answered 3/127.0.0.7 answered 1/10.77.0.1 answered 1/10.77.0.4 answered 1/10.77.0.3 answered 3/127.0.0.1 answered 1/10.77.0.255 cannot-probe 0/10.78.0.1 cannot-probe 0/10.9.0.1 cannot-probe 0/" ] ||
        fail "$range/$who: results"
    expect_line "10.77.0.255 cannot-probe 0 not-probed 0 Odezvu adresy nelze zjistit: systém odeslání nedovolil (všesměrová adresa nebo pravidlo firewallu)."
    expect_line "10.78.0.1 cannot-probe 0 not-probed 0 Odezvu adresy nelze zjistit: do sítě adresy nevede žádná cesta."
    expect_line "10.9.0.1 cannot-probe 0 not-probed 0 Odezvu adresy nelze zjistit: adresa je nedosažitelná (cesta k ní je zakázaná nebo soused neodpovídá)."
    [ $((after2 - before2)) = 3 ] || fail "$range/$who: $((after2 - before2)) requests to 10.77.0.2 on the wire, expected 3"
    [ $((after3 - before3)) = 3 ] || fail "$range/$who: $((after3 - before3)) requests to 10.77.0.3 on the wire, expected 3"
    # 3 + 3, and one each to 10.77.0.4 and to our own 10.77.0.1.
    [ $((after_all - before_all)) = 8 ] || fail "$range/$who: $((after_all - before_all)) requests off loopback, expected 8"
    echo "$range as $who: $method, tries as counted on the wire"
done <<'ROWS'
0:2147483647 root ping-socket
0:2147483647 nobody ping-socket
1:0 root raw-socket
1:0 nobody none
1:0 root-without-raw none
ROWS
[ "$rows" = 5 ] || fail "only $rows of the 5 ways were tried"

# A longer schedule: every try goes out, spread over the time-out.
ping_range "1 0"
before=$(counters)
run -- 5 500 10.77.0.2
grep -q '^10\.77\.0\.2 not-answered 5 no-arp-answer [0-9]* $' "$work/probe.log" ||
    fail "5 tries: $(cat "$work/probe.log")"
read -r before2 _ <<< "$before"
read -r after2 _ <<< "$(counters)"
[ $((after2 - before2)) = 5 ] || fail "5 tries: $((after2 - before2)) on the wire"

# ARP asked twelve times while the kernel drops the entry each time a resolution fails, as it
# does when its neighbour tables (of every namespace together) hold more than gc_thresh1 entries:
# every resolution is still counted and the next one started. The kernel never drops an entry
# that is resolving, so the probe is held still while a failed entry is removed: with it held, no
# request can start the next resolution in between.
# A SIGCONT that comes as the probe ends cancels the stop that a sanitized build's leak check
# waits for at exit, and the probe would hang there: this run is left without the leak check.
dropped=0
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    ip netns exec "$tool_ns" "$probe" 1 500 --arp 12 20000 10.77.0.2 > "$work/probe.log" 2>&1 &
probe_pid=$!
# shellcheck disable=SC2016 # the probe running at exit, if any
at_exit 'kill -CONT "$probe_pid" 2>/dev/null; stop_process "$probe_pid" KILL'
failed() { [ -n "$(ip -n "$tool_ns" neigh show 10.77.0.2 nud failed)" ]; }
for ((i = 0; i < 3000; i++)); do
    kill -0 "$probe_pid" 2>/dev/null || break
    if failed && kill -STOP "$probe_pid" 2>/dev/null; then
        failed && ip -n "$tool_ns" neigh del 10.77.0.2 dev "$tool_if" && dropped=$((dropped + 1))
        kill -CONT "$probe_pid"
    fi
    sleep 0.01
done
wait_for_exit "$probe_pid" 30 || fail "the probe with dropped entries still runs"
probe_pid=
# The resolution that the probes above left running counts only its requests since this probe
# began, and one more is made: twelve at least.
awk '$1 == "10.77.0.2" && $2 == "not-answered" && $4 == "no-arp-answer" && $5 >= 12 { found = 1 }
    END { exit !found }' "$work/probe.log" || fail "dropped entries ($dropped): $(cat "$work/probe.log")"
echo "ARP counted across $dropped dropped entries"

# More addresses than are probed at once, none held, by both kinds of socket: every one gets all
# its tries, although their requests wait for the neighbours that never answer.
many=()
for i in $(seq 0 299); do many+=("10.76.$((1 + i / 256)).$((i % 256))"); done
for range in "0 2147483647" "1 0"; do
    ping_range "$range"
    read -r _ _ _ before <<< "$(counters)"
    run -- 3 1000 "${many[@]}"
    [ "$(grep -c '^10\.76\.[12]\.[0-9]* not-answered 3 no-arp-answer [0-9]* $' "$work/probe.log")" = 300 ] ||
        fail "$range: 300 addresses nobody holds: $(sed -n '2,301p' "$work/probe.log" | cut -d' ' -f2,3 | sort | uniq -c)"
    read -r _ _ _ after <<< "$(counters)"
    [ $((after - before)) = 900 ] || fail "$range: $((after - before)) requests on the wire, expected 900"
    echo "$range: 300 addresses nobody holds, 3 requests each on the wire"
done
echo "echo probe: ok"
