#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs a command under GNU time and writes what it cost: wall seconds, user and system CPU
seconds (to the microsecond, from the kernel's accounting of the run), peak resident memory in
KiB (GNU time's, which a small parent leaves unspoilt) and the most threads seen while it ran
(sampled every 10 ms). Its standard output goes to OUTPUT.

Usage: measure_run.py FIGURES OUTPUT COMMAND [ARGUMENT...]
"""
import os
import sys
import tempfile
import time


def threads_of(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("Threads:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def child_of(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as children:
            found = children.read().split()
            return int(found[0]) if found else None
    except OSError:
        return None


def main():
    figures, output, command = sys.argv[1], sys.argv[2], sys.argv[3:]
    with tempfile.NamedTemporaryFile("r") as peak, open(output, "wb") as out:
        timed = ["/usr/bin/time", "-f", "%M", "-o", peak.name] + command
        start = time.monotonic()
        pid = os.posix_spawn(
            timed[0], timed, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, out.fileno(), 1)]
        )
        most = 0
        while True:
            done, status, usage = os.wait4(pid, os.WNOHANG)
            if done:
                break
            child = child_of(pid)
            if child:
                most = max(most, threads_of(child))
            time.sleep(0.01)
        wall = time.monotonic() - start
        rss = int(peak.read().split()[-1])
    with open(figures, "w") as text:
        text.write(f"{wall:.3f} {usage.ru_utime:.6f} {usage.ru_stime:.6f} {rss} {most}\n")
    sys.exit(os.waitstatus_to_exitcode(status) if status else 0)


if __name__ == "__main__":
    main()
