#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The record of a plan for 256 devices on a link of their own: a run killed midway leaves a
# report with a row for every device that saw a request and nothing of a previous report, a
# hang-up ends the plan in order as Ctrl+C does, a low limit on descriptors fails no line, and
# output that cannot be written is a failure of its own. Everything runs in two namespaces made
# here and removed on every way out, joined by a veth pair, so nothing leaves this machine's own
# network.
set -u
. "$(dirname "$0")/../support/netns_test.sh"
setip=$1
emulator=$2
use_netns_pair krt40r
at_exit stop_emulators
setip_pid=
# shellcheck disable=SC2016 # the tool running at exit, if any
at_exit 'stop_process "$setip_pid" KILL'

ip -n "$tool_ns" addr add 10.7.0.254/16 dev "$tool_if"
# The plans' new addresses (10.20.0.1 to 10.25.1.0) end in .0 and .255 too: in a subnet of the
# tool's own they are devices' addresses, which a plan takes.
ip -n "$tool_ns" addr add 10.16.0.254/12 dev "$tool_if"

# Device N (1 to 256) of a group is 10.7.GROUP.N-1 +1, so the groups' addresses never meet:
# group 2 answers after 300 ms, group 3 never, group 4 at once.
device() { local n=$(($2)); echo "10.7.$(($1 * 2 + n / 256)).$((n % 256))"; }
start_group() { serve_devices "$work/group$1.log" "$(device "$1" 1)/16" "${@:2}"; }
start_group 2 256 --delay 300
start_group 3 8 --silent
start_group 4 256

# plan GROUP COUNT ROUND: device N of the group to 10.ROUND.N/256.N%256.
plan() {
    echo "zařízení,nová"
    for i in $(seq "$2"); do echo "$(device "$1" "$i"),10.$3.$((i / 256)).$((i % 256))"; done
}
# two_exchanges PREFIX: whether two silent devices have each seen a request for a new address
# that begins so: two exchanges under way, not one that sent again.
two_exchanges() { [ "$(asked "$work/group3.log" "$1")" -ge 2 ]; }
# hang_up_during_two PREFIX WHAT: once two silent devices have seen a request for a new address
# that begins so, hangs the tool up and waits for its end, its status in exit_code. The waits,
# 60 s at most, only bound a hang.
hang_up_during_two() {
    wait_until 60 two_exchanges "$1" || fail "$2: the two first exchanges did not begin"
    kill -HUP "$setip_pid"
    wait_for_exit "$setip_pid" 60 || fail "$2 still running after 60 s"
    setip_pid=
}
# stopped_rows REPORT ROUND WHAT: the report of the 8 silent devices stopped while their two
# first exchanges ran: those two unanswered after 3 sends, the rest not attempted.
stopped_rows() {
    local i expected
    for i in $(seq 8); do
        if [ "$i" -le 2 ]; then expected="no-reply,Zařízení se nehlásí.,3,([6-9][0-9]{3}|[1-9][0-9]{4,}),3"; else expected="not-attempted,nezahájeno,0,,0"; fi
        sed -n "$((i + 1))p" "$1" | grep -qxE "$((i + 1)),$(device 3 "$i"),10.$2.0.$i,$expected" ||
            fail "$3, line $i: $(sed -n "$((i + 1))p" "$1")"
    done
}
# rows_ended COUNT: whether COUNT lines of the killed plan have ended.
rows_ended() { [ "$(grep -c acknowledged "$work/killed.csv")" -ge "$1" ]; }
# kill_setip: ends the tool at once, as a power cut or kill -9 would.
kill_setip() {
    stop_process "$setip_pid" KILL
    setip_pid=
}

# sending_message DEVICE: the message of the row saying that the device's line is being sent.
sending_message() { echo "Odesílá se na $1. Bez výsledku níže mohlo zařízení požadavek přijmout a už mít novou adresu."; }
# every_device_has_a_row LOG PREFIX REPORT WHAT: each device of LOG that accepted a request for
# a new address beginning with PREFIX has a row in REPORT.
every_device_has_a_row() {
    local new
    for new in $(grep -o "přijato, nová IP adresa $2[0-9.]*" "$1" | grep -o "$2.*"); do
        grep -q "^[0-9]*,[0-9.]*,$new,sending," "$3" || fail "$4: $new saw a request, no row"
    done
}

# Killed once 40 lines have ended: the header, then a row for each line as it began to send and
# a whole row for each line that ended, after it, each one acknowledged by its device; every
# device that saw a request has its row, so nothing on the wire is missing from the record.
plan 2 256 20 > "$work/slow.csv"
echo previous > "$work/killed.csv"
ip netns exec "$tool_ns" "$setip" --yes --jobs 16 --plan "$work/slow.csv" \
    --report "$work/killed.csv" > /dev/null 2> "$work/killed.log" &
setip_pid=$!
wait_until 60 rows_ended 40 || fail "killed: 40 lines did not end"
kill_setip
drain_devices "$work/group2.log" "$(device 2 1)" 256
[ "$(head -n 1 "$work/killed.csv")" = "line,device,new,result,message,attempts,ms,sent" ] ||
    fail "killed: header $(head -n 1 "$work/killed.csv")"
[ -z "$(tail -c 1 "$work/killed.csv")" ] || fail "killed: the last row is cut short"
started=0
ended=0
while IFS=, read -r line device new result message attempts ms sent; do
    [ "$line" = line ] && continue
    { [ "$device" = "$(device 2 $((line - 1)))" ] &&
        [ "$new" = "10.20.$(((line - 1) / 256)).$(((line - 1) % 256))" ]; } ||
        fail "killed: row $line is $device $new"
    case $result in
    sending)
        started=$((started + 1))
        [ "$message,$attempts,$ms,$sent" = "$(sending_message "$device"),,," ] ||
            fail "killed: row $line: $message,$attempts,$ms,$sent"
        ;;
    acknowledged)
        ended=$((ended + 1))
        [ "$message,$attempts,$sent" = "Zařízení potvrdilo novou IP adresu $new.,1,1" ] ||
            fail "killed: row $line: $result,$message,$attempts,$sent"
        [ "$(accepted "$work/group2.log" "$new")" = 1 ] ||
            fail "killed: row $line, device saw $(accepted "$work/group2.log" "$new")"
        ;;
    *) fail "killed: row $line: $result" ;;
    esac
done < "$work/killed.csv"
{ [ "$ended" -ge 40 ] && [ "$started" -ge "$ended" ] && [ "$started" -lt 256 ]; } ||
    fail "killed: $started lines begun, $ended ended"
every_device_has_a_row "$work/group2.log" 10.20. "$work/killed.csv" killed
devices_seen=$(grep -c "přijato, nová IP adresa 10.20." "$work/group2.log")
echo "killed: $started lines begun, $ended ended, $devices_seen devices saw a request, each with its row"

# Killed while the first two lines were being sent: nothing of the previous report is left, and
# each of the two devices has its row.
plan 3 8 21 > "$work/silent.csv"
echo previous > "$work/killed-early.csv"
ip netns exec "$tool_ns" "$setip" --yes --jobs 2 --plan "$work/silent.csv" \
    --report "$work/killed-early.csv" > /dev/null 2>&1 &
setip_pid=$!
wait_until 60 two_exchanges 10.21. || fail "killed early: the two first exchanges did not begin"
kill_setip
drain_devices "$work/group3.log" "$(device 3 1)" 8
[ "$(head -n 1 "$work/killed-early.csv")" = "line,device,new,result,message,attempts,ms,sent" ] ||
    fail "killed early: $(cat "$work/killed-early.csv")"
[ "$(grep -c ",sending," "$work/killed-early.csv")" = 2 ] ||
    fail "killed early: $(cat "$work/killed-early.csv")"
every_device_has_a_row "$work/group3.log" 10.21. "$work/killed-early.csv" "killed early"

# A hang-up, once the two first exchanges are under way: as Ctrl+C, those two end in their
# bound, the rest is not attempted, no further request goes out, and the report is whole.
plan 3 8 22 > "$work/silent.csv"
ip netns exec "$tool_ns" "$setip" --yes --jobs 2 --plan "$work/silent.csv" \
    --report "$work/hangup.csv" > "$work/hangup.out" 2> "$work/hangup.log" &
setip_pid=$!
hang_up_during_two 10.22. "hung-up plan"
[ "$exit_code" = 1 ] || fail "hung-up plan: exit $exit_code"
grep -q "Přerušeno: další zařízení se nezahájí; běžící výměny (2) doběhnou." "$work/hangup.log" ||
    fail "no interrupt notice: $(cat "$work/hangup.log")"
[ "$(grep -c "nová IP adresa 10.22." "$work/group3.log")" = 6 ] || fail "hung-up plan: requests sent"
stopped_rows "$work/hangup.csv" 22 "hung-up plan"
grep -qx "U zařízení, která se nehlásí, požadavky odešly a mohly dojít: tato zařízení už mohou mít novou IP adresu." \
    "$work/hangup.out" || fail "no word on the silent devices: $(cat "$work/hangup.out")"

# Both outputs to a pipe whose reader went away, as `2>&1 | tee` when SSH drops, and then a
# hang-up: SIGPIPE, left to kill as it does by default, ends nothing; the plan ends in order,
# the report is whole, and the result that reached no reader is exit 5.
plan 3 8 25 > "$work/silent.csv"
python3 -c 'import os, signal, sys
signal.signal(signal.SIGPIPE, signal.SIG_DFL)
r, w = os.pipe(); os.close(r); os.dup2(w, 1); os.dup2(w, 2); os.close(w)
os.execvp(sys.argv[1], sys.argv[1:])' \
    ip netns exec "$tool_ns" "$setip" --yes -v --jobs 2 --plan "$work/silent.csv" \
    --report "$work/broken-pipe.csv" &
setip_pid=$!
hang_up_during_two 10.25. "plan with a broken pipe"
[ "$exit_code" = 5 ] || fail "plan with a broken pipe: exit $exit_code"
stopped_rows "$work/broken-pipe.csv" 25 "plan with a broken pipe"

# 256 exchanges at once under a limit of 24 descriptors: a soft limit is raised, a hard one
# means fewer at once; no line fails either way.
plan 4 256 23 > "$work/quick.csv"
limits=("-Sn 24" "-n 24")
# UBSan reads an object's memory for its type checks through a pipe of its own; with every
# descriptor in use, as a hard limit here means, it takes each type for wrong. A sanitized
# build is held to the soft limit only.
if ldd "$setip" 2>/dev/null | grep -q libubsan; then
    limits=("-Sn 24")
    echo "sanitized build: the hard limit is left to the plain build"
fi
runs=0
for limit in "${limits[@]}"; do
    runs=$((runs + 1))
    ip netns exec "$tool_ns" bash -c "ulimit $limit && exec \"\$@\"" bash "$setip" --yes --json \
        --jobs 256 --plan "$work/quick.csv" > "$work/limited.json" 2> "$work/limited.log"
    code=$?
    [ "$code" = 0 ] || fail "ulimit $limit: exit $code, $(grep -vc '"acknowledged"' "$work/limited.json") lines not acknowledged: $(head -n 3 "$work/limited.log")"
    [ "$(grep -c '"result":"acknowledged"' "$work/limited.json")" = 256 ] || fail "ulimit $limit: results"
done
[ "$(grep -c "nová IP adresa 10.23." "$work/group4.log")" = $((runs * 256)) ] ||
    fail "limited: one request a device and run"

# Output that cannot be written, in both forms: a message on standard error and exit 5.
quick() { ip netns exec "$tool_ns" "$setip" --yes "$@" 2> "$work/output.log"; }
expect_five() {
    local what=$1 code=$2 message=$3
    [ "$code" = 5 ] || fail "$what: exit $code"
    grep -qxF "$message" "$work/output.log" || fail "$what: $(cat "$work/output.log")"
}
single=("$(device 4 1)" 10.24.0.1)
quick "${single[@]}" > /dev/full
expect_five "single to a full disk" $? "Výsledek nelze zapsat na standardní výstup."
quick "${single[@]}" >&-
expect_five "single to a closed descriptor" $? "Výsledek nelze zapsat na standardní výstup."
quick --json --plan "$work/quick.csv" > /dev/full
expect_five "plan to a full disk" $? "Výsledek nelze zapsat na standardní výstup."
quick --plan "$work/quick.csv" >&-
expect_five "plan to a closed descriptor" $? "Výsledek nelze zapsat na standardní výstup."
quick --plan "$work/quick.csv" --report /dev/full > /dev/null
expect_five "report to a full disk" $? "Zprávu nelze zapsat: /dev/full"
# A closed pipe with SIGPIPE ignored, as a parent that ignores it leaves it.
python3 -c 'import os, sys; r, w = os.pipe(); os.close(r); os.dup2(w, 1); os.execvp(sys.argv[1], sys.argv[1:])' \
    ip netns exec "$tool_ns" "$setip" --yes --json --plan "$work/quick.csv" 2> "$work/output.log"
expect_five "plan to a closed pipe" $? "Výsledek nelze zapsat na standardní výstup."
# A report on a disk too small for it, mounted in a namespace of its own: once a line's row
# no longer fits, that line is not sent and no further line starts; the report is this run's,
# ends with a whole row, and has one for every device that saw a request; nothing is left
# beside it, and the table still comes.
plan 4 256 26 > "$work/small-plan.csv"
# shellcheck disable=SC2016 # expanded by the inner shell
ip netns exec "$tool_ns" unshare -m bash -c '
    mkdir "$1" && mount -t tmpfs -o size=8k tmpfs "$1" || exit 99
    echo previous > "$1/report.csv"
    "$2" --yes --plan "$3" --report "$1/report.csv" > "$4/small.out" 2> "$4/output.log"
    echo $? > "$4/small.code"
    cp "$1/report.csv" "$4/small.csv"
    ls "$1" > "$4/small.ls"' bash "$work/small" "$setip" "$work/small-plan.csv" "$work"
report=$work/small/report.csv
[ ${#report} -gt 40 ] && report="${report:0:40}…"
[ "$(cat "$work/small.code")" = 5 ] || fail "report on a small disk: exit $(cat "$work/small.code")"
grep -qxF "Zprávu nelze zapsat: $report" "$work/output.log" ||
    fail "report on a small disk: $(cat "$work/output.log")"
grep -qx "Do zprávy nelze zapisovat, další zařízení se proto nezahájí; běžící výměny doběhnou." \
    "$work/output.log" || fail "small disk: no word on the lines not started"
grep -q "^Potvrdilo [0-9]* z 256 zařízení.$" "$work/small.out" || fail "small disk: no table"
[ "$(head -n 1 "$work/small.csv")" = "line,device,new,result,message,attempts,ms,sent" ] ||
    fail "small disk: report $(head -c 200 "$work/small.csv")"
[ -z "$(tail -c 1 "$work/small.csv")" ] || fail "small disk: the last row is cut short"
drain_devices "$work/group4.log" "$(device 4 1)" 256
every_device_has_a_row "$work/group4.log" 10.26. "$work/small.csv" "small disk"
[ "$(grep -c "přijato, nová IP adresa 10.26." "$work/group4.log")" -lt 256 ] ||
    fail "small disk: every line was sent"
[ "$(cat "$work/small.ls")" = report.csv ] || fail "small disk: left behind $(cat "$work/small.ls")"
echo "plan record: ok"
