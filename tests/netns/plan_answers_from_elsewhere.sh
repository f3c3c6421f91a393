#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A plan counts an acknowledgement only from its line's device. Behind a router that forwards
# directed broadcasts, a DEVICE that is the subnet's broadcast reaches three devices, whose
# answers from their own addresses acknowledge nothing: the line ends answered-elsewhere, naming
# each. With the tool's ports narrowed to as many as run at once, each late acknowledgement of a
# finished line reaches a later line on its port, and never acknowledges it. Everything
# runs in namespaces made here and removed on every way out, so nothing leaves this machine's own
# network.
set -u
. "$(dirname "$0")/../support/netns_test.sh"
. "$(dirname "$0")/../support/netns_router.sh"
setip=$1
emulator=$2
use_netns_router krt40e
at_exit stop_emulators

# Devices 2 and 3 in namespaces of their own, on the router's bridge beside the first.
more_ns=()
at_exit 'for ns in "${more_ns[@]}"; do ip netns del "$ns" 2>/dev/null; done'
ip -n "$router_ns" link add br0 type bridge && ip -n "$router_ns" link set br0 up &&
    ip -n "$router_ns" link set "$router_device_if" master br0 || fail "bridge in the router"
device_namespaces=("$device_ns")
device_links=("$device_if")
for n in 2 3; do
    ns=krt40e${n}d$$
    ip netns add "$ns" || fail "namespace of device $n"
    more_ns+=("$ns")
    ip -n "$ns" link set lo up &&
        ip link add "vd$n$$" netns "$ns" type veth peer name "vrd$n$$" netns "$router_ns" &&
        ip -n "$router_ns" link set "vrd$n$$" master br0 && ip -n "$router_ns" link set "vrd$n$$" up &&
        ip -n "$ns" link set "vd$n$$" up || fail "link of device $n"
    device_namespaces+=("$ns")
    device_links+=("vd$n$$")
done
ip -n "$tool_ns" addr add 10.80.0.1/24 dev "$tool_if" &&
    ip -n "$tool_ns" route add 10.81.0.0/16 via 10.80.0.2 &&
    ip -n "$tool_ns" route add 10.82.0.0/16 via 10.80.0.2 &&
    ip -n "$router_ns" addr add 10.80.0.2/24 dev "$router_tool_if" &&
    ip -n "$router_ns" addr add 10.81.0.1/24 brd + dev br0 || fail "addresses"
# The router forwards a datagram for 10.81.0.255 from the tool's side to every device on the
# bridge: allowed on both interfaces it passes.
ip netns exec "$router_ns" sysctl -qw net.ipv4.conf.all.bc_forwarding=1 \
    "net.ipv4.conf.$router_tool_if.bc_forwarding=1" net.ipv4.conf.br0.bc_forwarding=1 ||
    fail "directed broadcasts cannot be forwarded here"
for i in 0 1 2; do
    ip -n "${device_namespaces[i]}" addr add "10.81.0.1$((i + 1))/24" brd + dev "${device_links[i]}" &&
        ip -n "${device_namespaces[i]}" route add default via 10.81.0.1 || fail "device $((i + 1))"
    # Listening on every address, so that the broadcast reaches it; it answers from its own.
    start_emulator "$work/device$((i + 1)).log" ip netns exec "${device_namespaces[i]}" "$emulator" ||
        fail "device $((i + 1)) did not start"
done

echo "10.81.0.255;10.81.0.200" > "$work/broadcast.csv"
ip netns exec "$tool_ns" timeout 60 "$setip" --yes -v --allow-edge-octet --json \
    --plan "$work/broadcast.csv" --undo "$work/broadcast-undo.csv" \
    > "$work/broadcast.json" 2> "$work/broadcast.log"
code=$?
[ "$code" = 7 ] || fail "broadcast DEVICE: exit $code, expected 7"
grep -q '"result":"answered-elsewhere"' "$work/broadcast.json" || fail "broadcast DEVICE: $(cat "$work/broadcast.json")"
grep -q acknowledged "$work/broadcast.json" && fail "broadcast DEVICE acknowledged: $(cat "$work/broadcast.json")"
for i in 1 2 3; do
    grep -q "10\.81\.0\.1$i[,.]" "$work/broadcast.json" || fail "device $i not named: $(cat "$work/broadcast.json")"
    grep -q "přijato (4 B) z 10\.81\.0\.1$i:8738, ne ze zařízení:" "$work/broadcast.log" ||
        fail "device $i not named in the verbose output"
    # The third request may be logged after the tool has ended: a marker comes after it.
    drain_devices "$work/device$i.log" "10.81.0.1$i" 1
    [ "$(accepted "$work/device$i.log" 10.81.0.200)" = 3 ] || fail "device $i did not get all three requests"
done
grep -q '^10\.81\.0\.200' "$work/broadcast-undo.csv" && fail "the undo plan would run: $(cat "$work/broadcast-undo.csv")"
grep -q '^# řádek 1, 10\.81\.0\.255 → 10\.81\.0\.200: .* Zpět se nevrací' "$work/broadcast-undo.csv" ||
    fail "undo plan: $(cat "$work/broadcast-undo.csv")"

# Late devices answer each request only with the next request from the same port, to any of
# them: a line is acknowledged at its second attempt, and the answer to its second request goes
# out with the first request of the next late line on its port, while that line runs. Eight late
# lines on four ports for four exchanges at once: some port serves two of them in turn, whatever
# the timing.
stop_emulators
ip -n "$router_ns" route add 10.82.0.0/16 via 10.81.0.11 || fail "route to the late devices"
for group in 1 2; do
    for i in $(seq 8); do echo "addr add 10.82.$group.$i/32 dev lo"; done |
        ip -n "$device_ns" -batch - || fail "addresses of group $group"
done
start_emulator "$work/late.log" ip netns exec "$device_ns" "$emulator" --bind 10.82.1.1 --count 8 \
    --answer-with-next || fail "late devices did not start"
start_emulator "$work/silent.log" ip netns exec "$device_ns" "$emulator" --bind 10.82.2.1 --count 8 --silent ||
    fail "silent devices did not start"
ip netns exec "$tool_ns" sysctl -qw net.ipv4.ip_local_port_range="40000 40003" || fail "port range"
for i in $(seq 8); do echo "10.82.1.$i 10.83.1.$i"; echo "10.82.2.$i 10.83.2.$i"; done > "$work/late.txt"
ip netns exec "$tool_ns" timeout 60 "$setip" --yes --allow-edge-octet --json --jobs 4 \
    --plan "$work/late.txt" > "$work/late.json" 2> "$work/late-setip.log"
code=$?
[ "$code" = 7 ] || fail "late acknowledgements: exit $code, expected 7: $(cat "$work/late.json")"
[ "$(wc -l < "$work/late.json")" = 16 ] || fail "late acknowledgements: 16 results expected"
result_of() {
    grep "\"device\":\"${1//./\\.}\"" "$work/late.json"
}
for i in $(seq 8); do
    result_of "10.82.2.$i" | grep -q '"result":"no-reply",.*"attempts":3,' ||
        fail "silent device $i: $(result_of "10.82.2.$i")"
done
# The late devices in the order each port served them, from the first request of each line.
declare -A last_on_port before
while read -r port i; do
    [ -n "${before[$i]+set}" ] && continue
    before[$i]=${last_on_port[$port]-}
    last_on_port[$port]=$i
done < <(sed -nE 's/^\[[0-9]+\] 10\.80\.0\.1:([0-9]+): přijato, nová IP adresa 10\.83\.1\.([0-9]+),.*/\1 \2/p' \
    "$work/late.log")
elsewhere=0
for i in $(seq 8); do
    result=$(result_of "10.82.1.$i")
    [ -n "${before[$i]+set}" ] || fail "late device $i got no request: $result"
    grep -q '"attempts":2,' <<<"$result" || fail "late device $i not acknowledged at its second attempt: $result"
    if [ -z "${before[$i]}" ]; then
        grep -q '"result":"acknowledged"' <<<"$result" || fail "late device $i, first on its port: $result"
        continue
    fi
    # The answer to the second request of the line before on this port came first: told, and
    # no acknowledgement of this line.
    grep -qF '"result":"answered-elsewhere","message":"Zařízení potvrdilo novou IP adresu 10.83.1.'"$i"', potvrzení ale přišla i z jiných adres: 10.82.1.'"${before[$i]}"'.' <<<"$result" ||
        fail "late device $i, after late device ${before[$i]} on its port: $result"
    elsewhere=$((elsewhere + 1))
done
[ "$elsewhere" -ge 4 ] || fail "eight late lines on four ports, yet only $elsewhere followed another"
echo "answers from elsewhere: ok ($elsewhere lines got the late answer of the line before on their port)"
