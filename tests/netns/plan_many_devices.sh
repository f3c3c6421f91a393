#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A plan for many devices on a link of their own: the device namespace holds 44 addresses, served
# by emulators that answer at once, on the second or third attempt, or never. Every line's result
# is checked, then a plan is interrupted midway. Everything runs in two namespaces made here and
# removed on every way out, joined by a veth pair, so nothing leaves this machine's own network.
set -u
. "$(dirname "$0")/../support/netns_test.sh"
setip=$1
emulator=$2
use_netns_pair krt40p
at_exit stop_emulators
setip_pid=
at_exit '[ -n "$setip_pid" ] && kill -KILL "$setip_pid" 2>/dev/null'

ip -n "$tool_ns" addr add 10.7.0.1/16 dev "$tool_if"

# start_group GROUP COUNT [emulator options]: COUNT devices from 10.7.GROUP.1, all alike.
start_group() {
    local group=$1 count=$2
    shift 2
    serve_devices "$work/group$group.log" "10.7.$group.1/16" "$count" "$@"
}
start_group 1 24                # answer the first request
start_group 2 8 --ignore 1      # answer the second
start_group 3 4 --ignore 2      # answer the third
start_group 4 8 --silent        # never answer

# The plan interleaves the groups, so that answers of one kind never come in one block.
{
    echo "zařízení;nová adresa"
    for i in $(seq 24); do
        echo "10.7.1.$i;10.8.1.$i"
        [ $((i % 3)) = 0 ] && echo "10.7.2.$((i / 3));10.8.2.$((i / 3))"
        [ $((i % 6)) = 0 ] && echo "10.7.3.$((i / 6));10.8.3.$((i / 6))"
        [ $((i % 3)) = 1 ] && [ "$i" -le 22 ] && echo "10.7.4.$((i / 3 + 1));10.8.4.$((i / 3 + 1))"
    done
} > "$work/plan.csv"
[ "$(grep -c '^10' "$work/plan.csv")" = 44 ] || fail "the plan should have 44 devices"

ip netns exec "$tool_ns" timeout 60 "$setip" --yes --json --jobs 48 --plan "$work/plan.csv" \
    --report "$work/report.csv" > "$work/results.json" 2> "$work/setip.log"
code=$?
[ "$code" = 1 ] || fail "exit $code, expected 1 for the silent devices"
[ "$(wc -l < "$work/results.json")" = 44 ] || fail "expected 44 results"

# Every line in plan order, with the result and the attempt its group stands for.
line=0
while IFS=';' read -r device new; do
    line=$((line + 1))
    case $device in 10.*) ;; *) continue ;; esac
    group=${device#10.7.}
    group=${group%%.*}
    case $group in
        1) expected='"result":"acknowledged","message":"Zařízení potvrdilo novou IP adresu '$new'.","attempts":1,' ;;
        2) expected='"result":"acknowledged","message":"Zařízení potvrdilo novou IP adresu '$new'.","attempts":2,' ;;
        3) expected='"result":"acknowledged","message":"Zařízení potvrdilo novou IP adresu '$new'.","attempts":3,' ;;
        4) expected='"result":"no-reply","message":"Zařízení se nehlásí.","attempts":3,' ;;
    esac
    prefix='{"line":'$line',"device":"'$device'","new":"'$new'",'
    grep -qF -- "$prefix$expected" "$work/results.json" || fail "line $line ($device): $(grep -F "\"line\":$line," "$work/results.json")"
done < "$work/plan.csv"
order=$(sed 's/^{"line":\([0-9]*\),.*/\1/' "$work/results.json" | tr '\n' ' ')
[ "$order" = "$(grep -n '^10' "$work/plan.csv" | cut -d: -f1 | tr '\n' ' ')" ] || fail "results not in plan order: $order"

# Each device got exactly the requests its behaviour needs: 1, 2, 3, or all 3 unanswered, the
# last of which a silent device may log after the tool has ended.
drain_devices "$work/group4.log" 10.7.4.1 8
for group_count in 1:24 2:16 3:12 4:24; do
    group=${group_count%:*}
    seen=$(grep -c "přijato, nová IP adresa 10.8.$group." "$work/group$group.log")
    [ "$seen" = "${group_count#*:}" ] || fail "group $group saw $seen requests, expected ${group_count#*:}"
done
head -n 1 "$work/report.csv" | grep -qx 'line;device;new;result;message;attempts;ms;sent' || fail "report header"
[ "$(grep -c ';acknowledged;' "$work/report.csv")" = 36 ] || fail "report: 36 acknowledged"
[ "$(grep -c ';no-reply;Zařízení se nehlásí.;3;' "$work/report.csv")" = 8 ] || fail "report: 8 silent"

# The single-device form against one of them, as before.
out=$(ip netns exec "$tool_ns" timeout 60 "$setip" --yes 10.7.1.5 10.9.0.5 2>&1)
[ $? = 0 ] || fail "single device: $out"
[ "$out" = "Zařízení potvrdilo novou IP adresu 10.9.0.5." ] || fail "single device: $out"

# Interrupted once the two first exchanges are under way, each device having seen a request:
# those two end in their bound, the rest is reported not attempted, and no further request goes
# out. The waits, 60 s at most, bound a hang.
for i in $(seq 8); do echo "10.7.4.$i 10.8.5.$i"; done > "$work/silent.txt"
before=$(grep -c "přijato" "$work/group4.log")
ip netns exec "$tool_ns" "$setip" --yes --json --jobs 2 --plan "$work/silent.txt" \
    > "$work/interrupted.json" 2> "$work/interrupted.log" &
setip_pid=$!
two_asked() { [ "$(asked "$work/group4.log" 10.8.5.)" -ge 2 ]; }
wait_until 60 two_asked || fail "the two first exchanges of the interrupted plan did not begin"
kill -INT "$setip_pid"
wait_for_exit "$setip_pid" 60 || fail "interrupted plan still running after 60 s"
setip_pid=
drain_devices "$work/group4.log" 10.7.4.1 8
[ "$exit_code" = 1 ] || fail "interrupted plan: exit $exit_code"
grep -q "Přerušeno: další zařízení se nezahájí" "$work/interrupted.log" || fail "no interrupt notice"
for i in 1 2; do
    grep -qF '{"line":'$i',"device":"10.7.4.'$i'","new":"10.8.5.'$i'","result":"no-reply"' \
        "$work/interrupted.json" || fail "interrupted line $i: $(cat "$work/interrupted.json")"
done
for i in $(seq 3 8); do
    grep -qF '{"line":'$i',"device":"10.7.4.'$i'","new":"10.8.5.'$i'","result":"not-attempted","message":"nezahájeno","attempts":0,"ms":null,"sent":0}' \
        "$work/interrupted.json" || fail "interrupted line $i: $(cat "$work/interrupted.json")"
done
after=$(grep -c "přijato" "$work/group4.log")
[ $((after - before)) = 6 ] || fail "interrupted plan sent $((after - before)) requests, expected 2 x 3"
echo "plan on many devices: ok"
