# SPDX-License-Identifier: MIT
# Sourced by the tests that run krt40-emulator as a program.

# Waits, at most 10 s, until the emulator writing to the log says that it listens.
wait_until_listening() {
    local log=$1
    for _ in $(seq 100); do
        grep -q naslouchá "$log" && return 0
        sleep 0.1
    done
    return 1
}
