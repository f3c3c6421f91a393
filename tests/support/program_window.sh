# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# start_program_window LOG ENVIRONMENT PROGRAM ARGUMENTS: starts PROGRAM in the background with
# the words of ARGUMENTS and the variables of ENVIRONMENT (both lists of words; the caller runs
# with `set -f`), its output into LOG. Sets program_pid, and window to the id of its first
# visible window, or to nothing when none shows within a minute (a bound on a hang only).
# stop_program: ends the program started last and forgets it.
# Needs fixture.sh sourced first.
start_program_window() {
    local log=$1 environment=$2 program=$3 arguments=$4
    # shellcheck disable=SC2086 # both are lists of words
    env $environment "$program" $arguments >"$log" 2>&1 &
    program_pid=$!
    # shellcheck disable=SC2034 # for the caller
    window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$program_pid" 2>/dev/null |
        head -n 1)
}

stop_program() {
    stop_process "$program_pid"
    program_pid=
}
