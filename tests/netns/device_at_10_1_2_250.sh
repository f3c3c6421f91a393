#!/usr/bin/env bash
# The device at 10.1.2.250 on a link of its own: reached directly, through the subnet's broadcast
# address and through 255.255.255.255. Everything runs in two namespaces made here and removed on
# every way out, joined by a veth pair, so nothing leaves this machine's own network.
set -u
. "$(dirname "$0")/../support/emulator.sh"
setip=$1
emulator=$2
if [ "$(id -u)" != 0 ] || ! command -v ip >/dev/null; then
    echo "needs root and iproute2; skipped"
    exit 77
fi
tag=$$
tool_ns=krt40t$tag
device_ns=krt40d$tag
work=$(mktemp -d)
emulator_pid=
cleanup() {
    [ -n "$emulator_pid" ] && kill "$emulator_pid" 2>/dev/null && wait "$emulator_pid" 2>/dev/null
    ip netns del "$tool_ns" 2>/dev/null
    ip netns del "$device_ns" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; cat "$work/emulator.log" 2>/dev/null; exit 1; }

ip netns add "$tool_ns" || fail "cannot make namespaces"
ip netns add "$device_ns" || fail "cannot make namespaces"
ip link add "vt$tag" type veth peer name "vd$tag" || fail "veth"
ip link set "vt$tag" netns "$tool_ns"
ip link set "vd$tag" netns "$device_ns"
ip -n "$tool_ns" addr add 10.1.2.1/24 brd 10.1.2.255 dev "vt$tag"
ip -n "$device_ns" addr add 10.1.2.250/24 brd 10.1.2.255 dev "vd$tag"
for ns in "$tool_ns" "$device_ns"; do ip -n "$ns" link set lo up; done
ip -n "$tool_ns" link set "vt$tag" up
ip -n "$device_ns" link set "vd$tag" up
# Lets 255.255.255.255 leave by the veth.
ip -n "$tool_ns" route add default dev "vt$tag"

ip netns exec "$device_ns" "$emulator" > "$work/emulator.log" 2>&1 &
emulator_pid=$!
wait_until_listening "$work/emulator.log" || fail "emulator did not start"
grep -q "naslouchá na 0.0.0.0:8738" "$work/emulator.log" || fail "emulator did not start"

for device in 10.1.2.250 10.1.2.255 255.255.255.255; do
    out=$(ip netns exec "$tool_ns" timeout 20 "$setip" --yes "$device" 10.1.2.100 2>&1)
    code=$?
    [ "$code" = 0 ] || fail "$device: exit $code: $out"
done
accepted=$(grep -c "10.1.2.1:[0-9]*: přijato, nová IP adresa 10.1.2.100" "$work/emulator.log")
[ "$accepted" = 3 ] || fail "expected 3 accepted requests from 10.1.2.1, saw $accepted"
echo "netns: ok"
