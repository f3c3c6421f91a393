#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Where a plan's report and undo plan go besides plain files, with the programs as a shell runs
# them against emulated devices on 127.0.44.x: a plan on standard input is never overwritten by
# its own outputs; standard error and output redirected with >> keep what they held; a named
# pipe whose reader never reads ends the run on SIGTERM, SIGINT or SIGHUP, with every device that
# saw a request in what the pipe took and the rows not written told; a plan from a named pipe
# with no writer is said to be waited for, and SIGTERM ends the wait.
set -u
. "$(dirname "$0")/../support/fixture.sh"
. "$(dirname "$0")/../support/emulator.sh"
setip=$1
emulator=$2
at_exit stop_emulators
setip_pid=
reader_pid=
# shellcheck disable=SC2016 # the processes running at exit, if any
at_exit 'stop_process "$setip_pid" KILL; stop_process "$reader_pid" KILL'

start_emulator "$work/devices.log" "$emulator" --bind 127.0.44.1 --count 64 ||
    fail "emulators did not start"
# plan COUNT ROUND: devices 127.0.44.1 on, each to 10.44.ROUND.N.
plan() { for i in $(seq "$1"); do echo "127.0.44.$i;10.44.$2.$i"; done; }
# seen ROUND: the new addresses of that round that devices accepted, one a line.
seen() { grep -o "přijato, nová IP adresa 10\.44\.$1\.[0-9]*" "$work/devices.log" | grep -o '10\.44\..*'; }

# The plan on standard input, its report or undo plan naming it by path or as a descriptor.
plan 2 1 > "$work/plan.csv"
cp "$work/plan.csv" "$work/plan.orig"
for output in "--report $work/plan.csv" "--undo $work/plan.csv" "--report /proc/self/fd/0" \
    "--undo /dev/stdin"; do
    # shellcheck disable=SC2086 # an option and its path
    "$setip" --yes --plan - $output < "$work/plan.csv" > /dev/null 2> "$work/stdin.log"
    code=$?
    [ "$code" = 2 ] || fail "plan on standard input, $output: exit $code"
    grep -qE "^(Zpráva by přepsala|Plán zpět by přepsal) plán: " "$work/stdin.log" ||
        fail "plan on standard input, $output: $(cat "$work/stdin.log")"
    [ "$(tail -n 1 "$work/stdin.log")" = "Nic nebylo odesláno." ] || fail "$output: last line"
    cmp -s "$work/plan.csv" "$work/plan.orig" || fail "plan on standard input, $output: plan changed"
done
[ -z "$(seen 1)" ] || fail "plan on standard input: a request went out"

# Standard error appended to by the shell: what it held stays, the report's rows follow it in
# order, each line's row saying it is being sent before its own. Likewise the undo plan on
# standard output.
echo earlier > "$work/err.log"
"$setip" --yes --plan "$work/plan.csv" --report /dev/stderr > /dev/null 2>> "$work/err.log"
code=$?
[ "$code" = 0 ] || fail "report on standard error: exit $code"
[ "$(head -n 2 "$work/err.log")" = "$(printf 'earlier\nline;device;new;result;message;attempts;ms;sent')" ] ||
    fail "report on standard error: $(head -n 3 "$work/err.log")"
for i in 1 2; do
    sending=$(grep -n "^$i;127.0.44.$i;10.44.1.$i;sending;" "$work/err.log" | cut -d: -f1)
    acknowledged=$(grep -n "^$i;127.0.44.$i;10.44.1.$i;acknowledged;" "$work/err.log" | cut -d: -f1)
    { [ -n "$sending" ] && [ -n "$acknowledged" ] && [ "$sending" -lt "$acknowledged" ]; } ||
        fail "report on standard error, line $i: $(cat "$work/err.log")"
done
echo earlier > "$work/out.log"
"$setip" --yes --plan "$work/plan.csv" --undo /dev/stdout >> "$work/out.log" 2> /dev/null
code=$?
[ "$code" = 0 ] || fail "undo plan on standard output: exit $code"
[ "$(sed -n 1p "$work/out.log")" = earlier ] || fail "undo plan on standard output: earlier lost"
sed -n 2p "$work/out.log" | grep -q "^# Plán zpět: vrátí" || fail "undo plan: $(head -n 3 "$work/out.log")"
# Its ways back would send devices to loopback, so they stand as comments; each line is there.
grep -q "^# řádek 2, 127.0.44.2 → 10.44.1.2: potvrdilo" "$work/out.log" || fail "undo plan: no line 2"
grep -qx "Potvrdilo 2 z 2 zařízení." "$work/out.log" || fail "undo plan: no table after it"

# A named pipe whose reader opened it, made it one page small and never reads: the report
# fills it, the plan waits for it and says so; the signal ends the run at once, exit 5, with
# the rows not written told. Each device that saw a request has its row in what the pipe took,
# since no line is sent before its row is written.
mkfifo "$work/pipe"
round=2
for signal in TERM INT HUP; do
    rm -f "$work/ready" "$work/taken.csv"
    plan 40 $round > "$work/many.csv"
    python3 -c 'import fcntl, os, signal, sys
signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGUSR1])
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NONBLOCK)
fcntl.fcntl(fd, 1031, 4096)  # F_SETPIPE_SZ
open(sys.argv[2], "w").close()
signal.sigwait([signal.SIGUSR1])
taken = b""
while True:
    try:
        part = os.read(fd, 65536)
    except BlockingIOError:
        break
    if not part:
        break
    taken += part
open(sys.argv[3], "wb").write(taken)' "$work/pipe" "$work/ready" "$work/taken.csv" &
    reader_pid=$!
    wait_until 60 test -e "$work/ready" || fail "$signal: the reader did not start"
    "$setip" --yes --jobs 4 --plan "$work/many.csv" --report "$work/pipe" > /dev/null \
        2> "$work/pipe.log" &
    setip_pid=$!
    wait_until 60 grep -q "čeká na čtenáře" "$work/pipe.log" || fail "$signal: no word on the wait"
    kill "-$signal" "$setip_pid"
    wait_for_exit "$setip_pid" 60 || fail "$signal: still running 60 s after the signal"
    setip_pid=
    caught_up 60 "$work/devices.log" 127.0.44.1 40
    [ "$exit_code" = 5 ] || fail "$signal: exit $exit_code"
    grep -qx "Zápis byl přerušen (Ctrl+C, SIGTERM nebo SIGHUP)." "$work/pipe.log" ||
        fail "$signal: $(cat "$work/pipe.log")"
    grep -q "^Ve zprávě chybí výsledek [0-9]* řádků plánu (" "$work/pipe.log" ||
        fail "$signal: rows not written untold"
    kill -USR1 "$reader_pid"
    wait "$reader_pid"
    reader_pid=
    devices=0
    for new in $(seen $round); do
        devices=$((devices + 1))
        grep -q "^[0-9]*;127\.0\.44\.[0-9]*;$new;sending;" "$work/taken.csv" ||
            fail "$signal: $new saw a request and has no row"
    done
    { [ "$devices" -gt 0 ] && [ "$devices" -lt 40 ]; } || fail "$signal: $devices devices saw a request"
    echo "$signal: $devices devices saw a request, each with its row in the pipe"
    round=$((round + 1))
done

# A plan from a named pipe with no writer: the wait is said, and SIGTERM ends it.
mkfifo "$work/plan-pipe"
"$setip" --yes --plan "$work/plan-pipe" > /dev/null 2> "$work/plan-pipe.log" &
setip_pid=$!
wait_until 60 grep -q "^Čekám na plán z " "$work/plan-pipe.log" ||
    fail "plan from a pipe: $(cat "$work/plan-pipe.log")"
kill -TERM "$setip_pid"
wait_for_exit "$setip_pid" 60 || fail "plan from a pipe: still waiting 60 s after SIGTERM"
setip_pid=
echo "record places: ok"
