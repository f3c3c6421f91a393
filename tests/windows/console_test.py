#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Czech on the console: krt40-setip.exe and krt40-emulator.exe run on a pseudo-terminal, where
Wine gives them a console, and what the terminal gets must be the text that a pipe gets, letter
for letter, arguments with letters outside code page 1252 included.

Usage: console_test.py WINE SETIP EMULATOR   (inside the Wine session of under_wine.sh)
"""

import fcntl
import os
import pty
import re
import select
import struct
import subprocess
import sys
import termios

# Wide enough that Wine's console wraps no line of the help.
COLUMNS = 200
# A bound on a hang only: Wine on a loaded machine takes its time.
WAIT_SECONDS = 120
# What Wine's console writes to a terminal besides the text: cursor shown and hidden, lines
# cleared, the title set.
CONTROLS = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07")


def on_terminal(command):
    """The exit code and what the terminal got from both streams."""
    leader, follower = pty.openpty()
    fcntl.ioctl(follower, termios.TIOCSWINSZ, struct.pack("HHHH", 50, COLUMNS, 0, 0))
    process = subprocess.Popen(command, stdin=follower, stdout=follower, stderr=follower)
    os.close(follower)
    got = b""
    while True:
        ready, _, _ = select.select([leader], [], [], WAIT_SECONDS)
        if not ready:
            process.kill()
            sys.exit(f"FAIL: {command}: nothing on the terminal for {WAIT_SECONDS} s")
        try:
            data = os.read(leader, 4096)
        except OSError:
            break
        if not data:
            break
        got += data
    os.close(leader)
    try:
        code = process.wait(timeout=WAIT_SECONDS)
    except subprocess.TimeoutExpired:
        process.kill()
        sys.exit(f"FAIL: {command}: still running {WAIT_SECONDS} s after its terminal closed")
    return code, CONTROLS.sub(b"", got).replace(b"\r", b"")


def through_pipe(command):
    """The exit code and what a pipe got from both streams."""
    try:
        done = subprocess.run(
            command,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT,
            timeout=WAIT_SECONDS,
            check=False,
        )
    except subprocess.TimeoutExpired:
        sys.exit(f"FAIL: {command}: ran longer than {WAIT_SECONDS} s on a pipe")
    return done.returncode, done.stdout.replace(b"\r", b"")


def main():
    wine, setip, emulator = sys.argv[1:]
    cases = [
        ("help on standard output", [setip, "--help"], "Použití: krt40-setip"),
        (
            "an argument outside code page 1252 on standard error",
            [setip, "--frobnicate-ř計"],
            "Neznámá volba: --frobnicate-ř計\nNápověda: krt40-setip --help\n",
        ),
        (
            "the emulator",
            [emulator, "--bind", "őя"],
            "Adresa pro --bind musí být ve tvaru a.b.c.d: őя\n",
        ),
    ]
    for name, command, expected in cases:
        terminal_code, terminal = on_terminal([wine] + command)
        pipe_code, piped = through_pipe([wine] + command)
        if expected.encode() not in piped:
            sys.exit(f"FAIL: {name}: the pipe got {piped!r}")
        if terminal_code != pipe_code:
            sys.exit(f"FAIL: {name}: exit {terminal_code} on the terminal, {pipe_code} on a pipe")
        for number, (seen, written) in enumerate(
            zip(terminal.split(b"\n"), piped.split(b"\n")), start=1
        ):
            if seen != written:
                sys.exit(
                    f"FAIL: {name}: line {number}: the terminal got {seen!r},"
                    f" the pipe {written!r}"
                )
        if terminal != piped:
            sys.exit(
                f"FAIL: {name}: the terminal got {len(terminal)} bytes, the pipe" f" {len(piped)}"
            )
    print("windows: Czech and other letters on the console ok (a pseudo-terminal under Wine)")


if __name__ == "__main__":
    main()
