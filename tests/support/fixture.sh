# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the test scripts, before the other helpers: a work folder, a failure that shows the
# logs, and what must be undone on every way out.
#
#   work               a fresh folder; removed on exit, after every at_exit command has run
#   at_exit COMMAND    COMMAND (one string) runs on exit; the last one given runs first
#   fail MESSAGE       prints "FAIL: MESSAGE" and the end of each log in the work folder; exits 1
#   require COMMAND... exits 77 (skipped) unless every COMMAND is on the path

work=$(mktemp -d)
exit_commands=()

at_exit() {
    exit_commands=("$1" "${exit_commands[@]}")
}

run_exit_commands() {
    local command
    for command in "${exit_commands[@]}"; do eval "$command"; done
    rm -rf "$work"
}
trap run_exit_commands EXIT

fail() {
    echo "FAIL: $*"
    local log
    for log in "$work"/*.log; do
        [ -s "$log" ] || continue
        echo "--- ${log##*/}:"
        tail -n 20 "$log"
    done
    exit 1
}

require() {
    local command
    for command in "$@"; do
        command -v "$command" >/dev/null || { echo "needs $*; skipped"; exit 77; }
    done
}

# wait_until SECONDS COMMAND [ARGUMENT...]: runs COMMAND every 50 ms until it succeeds, at most
# SECONDS long. Gives 1 when it never did.
wait_until() {
    local _
    for _ in $(seq $(($1 * 20))); do
        "${@:2}" && return 0
        sleep 0.05
    done
    return 1
}

# wait_for_exit PID SECONDS: waits at most SECONDS for PID (a child of this shell) to end, then
# sets exit_code to its exit status. Gives 1, leaving PID running, when it has not ended by then.
wait_for_exit() {
    local _
    for _ in $(seq $(($2 * 10))); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$1" 2>/dev/null && return 1
    wait "$1"
    # shellcheck disable=SC2034 # for the caller
    exit_code=$?
    return 0
}

# stop_process PID [SIGNAL]: ends PID (with SIGNAL, SIGTERM unless given) and waits for it;
# nothing when PID is empty or gone.
stop_process() {
    [ -n "$1" ] || return 0
    kill "-${2:-TERM}" "$1" 2>/dev/null
    wait "$1" 2>/dev/null
    return 0
}
