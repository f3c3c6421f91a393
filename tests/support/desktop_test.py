# SPDX-License-Identifier: MIT
"""What the tests that drive a real window share: a failed check, waiting for a state, and
xdotool, the user's keyboard and mouse."""
import subprocess
import time


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def until(predicate, seconds, what, interval=0.05):
    """predicate's first true value, asked every interval seconds for at most seconds."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    raise Failure("timed out: " + what)


def xdotool(*args):
    return subprocess.run(
        ["xdotool", *args], capture_output=True, text=True, timeout=30
    ).stdout.strip()


def screen_rgb():
    """The whole screen of the X server as (width, height, bytes of RGB)."""
    raw = subprocess.run(
        ["import", "-window", "root", "-depth", "8", "rgb:-"],
        capture_output=True,
        check=True,
        timeout=30,
    ).stdout
    width, height = map(int, xdotool("getdisplaygeometry").split())
    return width, height, raw
