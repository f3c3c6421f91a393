# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the tests that run krt40-emulator as a program.

# Waits until the emulator writing to the log says that it listens; at most 60 s, which only
# bounds a hang: a loaded machine may take seconds to start it.
wait_until_listening() {
    local log=$1
    for _ in $(seq 600); do
        grep -q naslouchá "$log" && return 0
        sleep 0.1
    done
    return 1
}

# caught_up SECONDS LOG FIRST COUNT [COMMAND...]: once it returns, LOG holds every datagram sent
# before to the COUNT devices from FIRST on: each is sent a 6-byte marker (through COMMAND, such
# as ip netns exec NAMESPACE, when given), which a device logs as refused after all that came to
# it before, and the markers are waited for, SECONDS at most, which only bounds a hang. Fails the
# test when they are not all logged.
caught_up() {
    local seconds=$1 log=$2 first=$3 count=$4 before
    shift 4
    before=$(grep -c "odmítnuto, délka 6 B" "$log")
    "$@" python3 -c 'import ipaddress, socket, sys
first = int(ipaddress.IPv4Address(sys.argv[1]))
with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
    for i in range(int(sys.argv[2])):
        s.sendto(b"marker", (str(ipaddress.IPv4Address(first + i)), 8738))' "$first" "$count" ||
        fail "markers to the devices from $first"
    # shellcheck disable=SC2016 # expanded by the inner shell
    wait_until "$seconds" bash -c '[ "$(grep -c "odmítnuto, délka 6 B" "$1")" -ge "$2" ]' bash \
        "$log" $((before + count)) || fail "the devices from $first did not log their markers"
}

emulator_pid=
emulator_pids=()

# start_emulator LOG COMMAND [ARGUMENT...]: COMMAND (the emulator, or what runs it: ip netns
# exec, Wine) in the background with its output in LOG, then waits until it listens. Sets
# emulator_pid and adds it to emulator_pids. Gives 1 when it does not listen within 60 s.
start_emulator() {
    local log=$1
    shift
    "$@" >"$log" 2>&1 &
    emulator_pid=$!
    emulator_pids+=("$emulator_pid")
    wait_until_listening "$log"
}

# end_emulator SIGNAL: sends SIGNAL to the emulator started last and gives its exit status once it
# has ended. stop_emulators no longer counts it.
end_emulator() {
    local code=0 pid left=()
    kill "-$1" "$emulator_pid"
    wait "$emulator_pid" || code=$?
    for pid in "${emulator_pids[@]}"; do [ "$pid" = "$emulator_pid" ] || left+=("$pid"); done
    emulator_pids=("${left[@]}")
    emulator_pid=
    return $code
}

# stop_emulators: ends every emulator that start_emulator started and waits for each; safe to
# call always, from an EXIT trap too.
stop_emulators() {
    local pid
    for pid in "${emulator_pids[@]}"; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    emulator_pids=()
    emulator_pid=
    return 0
}
