#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Plans of 4,096 devices on one loop: a plan with every exchange at once runs on at most 4
# threads and every verdict is what the devices saw; a stop midway starts nothing after it and
# lets the running finish; a limit on descriptors far below --jobs loses no line. The devices sit
# behind the device namespace's veth (one neighbour on each side), in two namespaces made here and
# removed on every way out, so nothing leaves this machine's own network.
set -u
. "$(dirname "$0")/../support/netns_test.sh"
setip=$1
emulator=$2
use_netns_pair krt40o
at_exit stop_emulators
setip_pid=
# shellcheck disable=SC2016 # the tool running at exit, if any
at_exit 'stop_process "$setip_pid" KILL'

route_devices
# Devices 0 to 2047 answer at once, 2048 to 4095 never. Each is a host of its own (/32), so
# those ending in .0 or .255 are allowed (--allow-edge-octet).
device() { echo "10.7.$((16 + $1 / 256)).$(($1 % 256))"; }
serve_routed_devices "$work/answering.log" "$(device 0)" 2048
serve_routed_devices "$work/silent.log" "$(device 2048)" 2048 --silent

# plan ROUND COUNT STEP: COUNT lines, every STEP-th a silent device (all with 1, none with 0),
# the rest answering ones, each device once; line I's new address is 10.ROUND.I/250.I%250+1,
# never one ending .0 or .255.
plan() {
    local i n answering=0 silent=2048
    for ((i = 0; i < $2; i++)); do
        if [ "$3" -gt 0 ] && [ $((i % $3)) = 0 ]; then
            n=$((silent++))
        else
            n=$((answering++))
        fi
        echo "$(device "$n") 10.$1.$((i / 250)).$((i % 250 + 1))"
    done
}
# requests LOG ROUND: how many requests for new addresses 10.ROUND.* the devices of LOG saw.
requests() { grep -c "nová IP adresa 10\.$2\." "$1"; }
# attempts_are_requests ROUND JSON: whether every acknowledged line of JSON took as many attempts
# as its device saw requests for its new address 10.ROUND.*, and the devices saw as many as the
# tool says it sent them; says which line does not.
attempts_are_requests() {
    awk -v round="$1" 'FNR == NR { if (match($0, "10\\." round "\\.[0-9]+\\.[0-9]+")) seen[substr($0, RSTART, RLENGTH)]++; next }
        /"result":"acknowledged"/ {
            match($0, /"new":"[0-9.]+"/); new = substr($0, RSTART + 7, RLENGTH - 8)
            match($0, /"attempts":[0-9]+/); attempts = substr($0, RSTART + 11, RLENGTH - 11)
            if (seen[new] != attempts) { print new ": " attempts " attempts, " seen[new] " requests seen"; bad = 1 }
        }
        END { exit bad }' "$work/answering.log" "$2" || return 1
    local sent
    sent=$(grep -o '"result":"acknowledged",[^}]*' "$2" | grep -o '"sent":[0-9]*' | awk -F: '{ n += $2 } END { print n + 0 }')
    [ "$(requests "$work/answering.log" "$1")" = "$sent" ] ||
        { echo "answering devices: $(requests "$work/answering.log" "$1") requests, the tool sent $sent"; return 1; }
}
# most_threads PID: follows PID while it lives; prints the most threads it had at once.
most_threads() {
    local most=0 now
    while now=$(awk '/^Threads:/ { print $2 }' "/proc/$1/status" 2>/dev/null) && [ -n "$now" ]; do
        [ "$now" -gt "$most" ] && most=$now
        sleep 0.05
    done
    echo "$most"
}

# Every exchange at once: half the devices answer, half never.
plan 20 4096 2 > "$work/all.txt"
ip netns exec "$tool_ns" "$setip" --yes --allow-edge-octet --json --jobs 4096 --plan "$work/all.txt" \
    > "$work/all.json" 2> "$work/all.log" &
setip_pid=$!
most=$(most_threads "$setip_pid")
wait_for_exit "$setip_pid" 120 || fail "the 4,096-line plan still runs after 120 s"
setip_pid=
[ "$exit_code" = 1 ] || fail "4,096 lines: exit $exit_code, expected 1 for the silent devices"
[ "$most" -ge 1 ] && [ "$most" -le 4 ] || fail "4,096 lines ran on $most threads, at most 4 expected"
# A late device may log a request after the tool has ended: every one sent is in the logs first.
drain_devices "$work/answering.log" "$(device 0)" 2048
drain_devices "$work/silent.log" "$(device 2048)" 2048
# Every answering line acknowledged after exactly the requests its device saw: at once where the
# device answered the first in time, which a loaded machine cannot promise for 2,048 devices
# served by one emulator, so the count is checked against the device's own log.
[ "$(grep -c '"result":"acknowledged","message":"Zařízení potvrdilo novou IP adresu 10\.20\.[0-9.]*\.","attempts":[123],' "$work/all.json")" = 2048 ] ||
    fail "4,096 lines: 2,048 acknowledged expected"
attempts_are_requests 20 "$work/all.json" ||
    fail "4,096 lines: an acknowledged line whose attempts are not the requests its device saw"
[ "$(grep -c '"result":"no-reply","message":"Zařízení se nehlásí.","attempts":3,"ms":[0-9]*,"sent":3}' "$work/all.json")" = 2048 ] ||
    fail "4,096 lines: 2,048 silent after 3 sends expected"
# Line by line, the verdict is what its device is: the even lines the silent ones.
awk -F'"result":"' '{ split($2, word, "\""); silent = (NR % 2 == 1) }
    silent && word[1] != "no-reply" || !silent && word[1] != "acknowledged" { print; exit 1 }' \
    "$work/all.json" || fail "4,096 lines: a verdict that is not its device's"
[ "$(requests "$work/silent.log" 20)" = 6144 ] || fail "silent devices: $(requests "$work/silent.log" 20) requests, expected 3 x 2,048"

# A stop once the first 1,024 silent exchanges are under way, each device having seen a request:
# they run to their end, nothing after them starts. The waits, 60 s at most, bound a hang.
{ plan 21 2048 1; plan 22 2048 0; } > "$work/stopped.txt"
ip netns exec "$tool_ns" "$setip" --yes --allow-edge-octet --json --jobs 1024 --plan "$work/stopped.txt" \
    > "$work/stopped.json" 2> "$work/stopped.log" &
setip_pid=$!
first_round() { [ "$(asked "$work/silent.log" 10.21.)" -ge 1024 ]; }
wait_until 60 first_round || fail "the first 1,024 devices were not all asked"
kill -INT "$setip_pid"
wait_for_exit "$setip_pid" 60 || fail "the stopped plan still runs after 60 s"
setip_pid=
drain_devices "$work/answering.log" "$(device 0)" 2048
drain_devices "$work/silent.log" "$(device 2048)" 2048
[ "$exit_code" = 1 ] || fail "stopped plan: exit $exit_code"
grep -qx "Přerušeno: další zařízení se nezahájí; běžící výměny (1024) doběhnou." "$work/stopped.log" ||
    fail "stopped plan: $(cat "$work/stopped.log")"
[ "$(head -n 1024 "$work/stopped.json" | grep -c '"result":"no-reply","message":"Zařízení se nehlásí.","attempts":3,"ms":[0-9]*,"sent":3}')" = 1024 ] ||
    fail "stopped plan: the 1,024 running did not all finish"
[ "$(tail -n +1025 "$work/stopped.json" | grep -c '"result":"not-attempted","message":"nezahájeno","attempts":0,"ms":null,"sent":0}')" = 3072 ] ||
    fail "stopped plan: the 3,072 lines after them should be not attempted"
[ "$(requests "$work/silent.log" 21)" = 3072 ] || fail "stopped plan: $(requests "$work/silent.log" 21) requests, expected 3 x 1,024"
[ "$(requests "$work/answering.log" 22)" = 0 ] || fail "stopped plan: a line after the stop was sent"

# 256 descriptors for --jobs 4096: fewer exchanges at once, every line as its device is, each
# answering line after the requests its device saw, and three to each silent device.
plan 23 2048 32 > "$work/limited.txt"
ip netns exec "$tool_ns" bash -c 'ulimit -n 256 && exec "$@"' limited \
    "$setip" --yes --allow-edge-octet --json --jobs 4096 --plan "$work/limited.txt" > "$work/limited.json" 2> "$work/limited.log"
code=$?
drain_devices "$work/answering.log" "$(device 0)" 2048
drain_devices "$work/silent.log" "$(device 2048)" 2048
[ "$code" = 1 ] || fail "limited plan: exit $code, expected 1 for the silent devices"
[ "$(grep -c '"result":"acknowledged"' "$work/limited.json")" = 1984 ] ||
    fail "limited plan: $(grep -c '"result":"acknowledged"' "$work/limited.json") acknowledged, expected 1,984"
[ "$(grep -c '"result":"no-reply",.*"sent":3}' "$work/limited.json")" = 64 ] || fail "limited plan: 64 silent expected"
out=$(attempts_are_requests 23 "$work/limited.json") || fail "limited plan: $out"
[ "$(requests "$work/silent.log" 23)" = 192 ] || fail "limited plan: silent devices saw $(requests "$work/silent.log" 23)"
echo "plans on one thread: ok"
