#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A plan for 256 devices killed (SIGKILL) at moments picked at random, nine times, its record
# compared with what the devices saw: every device that saw a request has a row in the report,
# nothing of the previous run is left in the report or the undo plan, and --undo-from makes an
# undo plan from the report cut short with a way back for every such device. The devices are
# on a link of their own, in two namespaces made here and removed on every way out.
set -u
. "$(dirname "$0")/../support/netns_test.sh"
setip=$1
emulator=$2
use_netns_pair krt40k
at_exit stop_emulators
setip_pid=
# shellcheck disable=SC2016 # the tool running at exit, if any
at_exit 'stop_process "$setip_pid" KILL'

ip -n "$tool_ns" addr add 10.7.0.254/16 dev "$tool_if"
# Half answer after 200 ms, a quarter never, a quarter at once.
serve_devices "$work/slow.log" 10.7.2.1/16 128 --delay 200
serve_devices "$work/silent.log" 10.7.4.1/16 64 --silent
serve_devices "$work/quick.log" 10.7.6.1/16 64

# plan ROUND: the 256 devices, mixed, each to 10.ROUND.GROUP.N.
plan() {
    echo "zařízení,nová"
    for i in $(seq 64); do
        echo "10.7.2.$i,10.$1.2.$i"
        echo "10.7.4.$i,10.$1.4.$i"
        echo "10.7.2.$((i + 64)),10.$1.3.$i"
        echo "10.7.6.$i,10.$1.6.$i"
    done
}
# seen ROUND: the new addresses of the round that devices accepted, each once.
seen() {
    cat "$work"/slow.log "$work"/silent.log "$work"/quick.log |
        grep -o "přijato, nová IP adresa 10\.$1\.[0-9.]*" | grep -o "10\.$1\..*" | sort -u
}
# sent_any ROUND: whether a device has accepted a request of the round.
sent_any() { [ -n "$(seen "$1")" ]; }
incomplete=$(printf '%s\n' \
    "# Plán zpět není hotový: plán běží, nebo skončil dřív, než se plán zpět zapsal. Nic se z něj nevrací." \
    "# Plán zpět ze zprávy plánu sestaví: krt40-setip --undo-from ZPRÁVA SOUBOR")

runs_with_requests=0
for run in 1 2 3 4 5 6 7 8 9; do
    round=$((40 + run))
    jobs=$((run % 2 == 0 ? 256 : 64))
    # The first run is killed at once; the others somewhen in the three seconds after the first
    # request went out, however long the tool took to start. The plan runs on for six seconds
    # after that at least, while its silent devices' exchanges last.
    moment=0
    when="at once"
    if [ "$run" -gt 1 ]; then
        moment=$((RANDOM % 3)).$(printf '%03d' $((RANDOM % 1000)))
        when="$moment s after the first request"
    fi
    plan "$round" > "$work/plan.csv"
    printf 'line,device,new,result,message,attempts,ms,sent\n1,10.7.2.1,10.99.2.1,acknowledged,z minulého běhu,1,200,1\n' \
        > "$work/report.csv"
    printf '# z minulého běhu\nzařízení,nová adresa\n10.99.2.1,10.7.2.1\n' > "$work/undo.csv"
    ip netns exec "$tool_ns" "$setip" --yes --jobs "$jobs" --plan "$work/plan.csv" \
        --report "$work/report.csv" --undo "$work/undo.csv" > /dev/null 2>&1 &
    setip_pid=$!
    if [ "$run" -gt 1 ]; then
        wait_until 60 sent_any "$round" || fail "run $run: no request went out within 60 s"
    fi
    sleep "$moment"
    kill -0 "$setip_pid" 2>/dev/null || fail "run $run: ended before it was killed $when"
    stop_process "$setip_pid" KILL
    setip_pid=
    drain_devices "$work/slow.log" 10.7.2.1 128
    drain_devices "$work/silent.log" 10.7.4.1 64
    drain_devices "$work/quick.log" 10.7.6.1 64
    what="run $run (--jobs $jobs, killed $when)"
    requests=$(seen "$round" | wc -l)
    if [ "$requests" = 0 ]; then
        # Killed before the first send: either file may still be the previous run's whole, as
        # nothing of this run was sent, or already this run's.
        grep -q "10\.99\." "$work/report.csv" && [ "$(wc -l < "$work/report.csv")" != 2 ] &&
            fail "$what: the report mixes runs"
        grep -q "10\.99\." "$work/undo.csv" || [ "$(cat "$work/undo.csv")" = "$incomplete" ] ||
            fail "$what: undo plan $(head -n 2 "$work/undo.csv")"
        echo "$what: no request had left"
        continue
    fi
    runs_with_requests=$((runs_with_requests + 1))
    [ "$(head -n 1 "$work/report.csv")" = "line,device,new,result,message,attempts,ms,sent" ] ||
        fail "$what: report begins $(head -n 1 "$work/report.csv")"
    ! grep -q "10\.99\." "$work/report.csv" || fail "$what: the previous report is left"
    [ -z "$(tail -c 1 "$work/report.csv")" ] || fail "$what: the last row is cut short"
    [ "$(cat "$work/undo.csv")" = "$incomplete" ] || fail "$what: undo plan $(head -n 2 "$work/undo.csv")"
    for new in $(seen "$round"); do
        grep -q "^[0-9]*,10\.7\.[0-9.]*,$new,sending,Odesílá se na 10\.7\." "$work/report.csv" ||
            fail "$what: $new saw a request and has no row"
    done
    "$setip" --undo-from "$work/report.csv" "$work/from-report.csv" 2> "$work/undo-from.log" ||
        fail "$what: --undo-from failed"
    for new in $(seen "$round"); do
        grep -qE "^(# )?${new//./\\.},10\.7\." "$work/from-report.csv" ||
            fail "$what: $new has no way back in the undo plan from the report"
    done
    echo "$what: $requests devices saw a request, $(grep -c ",sending," "$work/report.csv") rows say sending, each device has its row and its way back"
done
[ "$runs_with_requests" -ge 6 ] || fail "only $runs_with_requests runs were killed with requests out"
echo "plan record kill: ok"
