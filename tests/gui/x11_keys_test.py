#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The real krt40-ip on X11, driven by xdotool's keys as a user's keyboard sends them: the
keypad's Enter in each control, and typing during the wait, which must change neither field.
What the fields show is compared on screenshots of the window.

Usage: x11_keys_test.py PROGRAM EMULATOR SHOTS-DIR
Runs inside the loopback-only namespace of with_xvfb.sh: it presses the real button, against a
silent krt40-emulator on 127.0.19.1.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop_test import Failure, check, until, xdotool  # noqa: E402

program, emulator_exe, shots = sys.argv[1:4]
DEVICE = "127.0.19.1"
CAPTION = "KRT40-VN - Nastavení IP adresy"
TITLE = "krt40-ip"
failures = []
# How long a wait for a state may take: a bound on a hang only.
WAIT = 60


def visible(name):
    return xdotool("search", "--onlyvisible", "--name", "^%s$" % name).split()


def keys(*names):
    xdotool("key", "--delay", "60", *names)


def grab(window, name=None):
    """The window's client area as RGB bytes (and a picture of it when named)."""
    if name:
        path = os.path.join(shots, name)
        subprocess.run(["import", "-window", window, path], check=True, timeout=30)
        print("  screenshot", path)
    return subprocess.run(
        ["import", "-window", window, "-depth", "8", "rgb:-"],
        capture_output=True,
        check=True,
        timeout=30,
    ).stdout


def region(pixels, width, left, top, right, bottom):
    return b"".join(
        pixels[(y * width + left) * 3 : (y * width + right) * 3] for y in range(top, bottom)
    )


class Program:
    def __enter__(self):
        self.process = subprocess.Popen(
            [program],
            stdout=open(os.path.join(shots, "x11-keys-program.log"), "w"),
            stderr=subprocess.STDOUT,
        )
        self.window = until(lambda: visible(CAPTION), WAIT, "the window")[0]
        self.focus()
        return self

    def focus(self):
        # No window manager gives the keyboard back once a dialog has gone.
        xdotool("windowfocus", "--sync", self.window)

    def width(self):
        return int(
            xdotool("getwindowgeometry", "--shell", self.window).split("WIDTH=")[1].split()[0]
        )

    @staticmethod
    def fields_box(width):
        """The fields' rectangle: right of the labels, left of the button."""
        scale = width / 578
        return [round(v * scale) for v in (352, 252, 445, 304)]

    def answer_box(self, key="Return"):
        until(lambda: visible(TITLE), WAIT, "the message box")
        box = visible(TITLE)[0]
        xdotool("windowfocus", "--sync", box)
        keys(key)
        until(lambda: not visible(TITLE), WAIT, "the box gone")
        self.focus()

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(timeout=WAIT)


def case_keypad_enter():
    """KP_Enter runs the command from the button and from both fields (the device address
    0.0.0.0 fails at once with a message box), as Return does."""
    with Program() as window:
        keys("Tab", "ctrl+a")
        xdotool("type", "--delay", "30", "0.0.0.0")
        # Focus now in TxtIP; then TxtNewIP, then the button.
        for control, move in (("TxtIP", None), ("TxtNewIP", "Tab"), ("ButtonSet", "Tab")):
            if move:
                keys(move)
            keys("KP_Enter")
            window.answer_box()
            print("  KP_Enter in %s runs" % control)
        # A Shift+Tab after it moves the focus to TxtNewIP, whose whole text shows selected,
        # once Shift+KP_Enter has been handled; had that run the command, its box would be
        # open by then and the window would take no key.
        width = window.width()
        box = window.fields_box(width)
        before = region(grab(window.window), width, *box)
        keys("shift+KP_Enter", "shift+Tab")
        until(
            lambda: visible(TITLE) or region(grab(window.window), width, *box) != before,
            WAIT,
            "Shift+Tab handled after Shift+KP_Enter",
        )
        check(not visible(TITLE), "Shift+KP_Enter does nothing")


def case_typing_during_wait():
    """During the wait the focus leaves the greyed button for TxtIP with its text selected;
    keys typed there and in TxtNewIP change neither field."""
    log_path = os.path.join(shots, "x11-keys-emulator.log")
    with open(log_path, "w") as log:
        emulator = subprocess.Popen(
            [emulator_exe, "--bind", DEVICE, "--silent"], stdout=log, stderr=subprocess.STDOUT
        )
        try:
            until(lambda: "naslouchá" in open(log_path, encoding="utf-8").read(), WAIT, "emulator")
            with Program() as window:
                keys("Tab", "ctrl+a")
                xdotool("type", "--delay", "30", DEVICE)
                keys("Tab", "Tab")
                width = window.width()
                box = window.fields_box(width)
                before = region(grab(window.window, "x11-before-the-run.png"), width, *box)
                keys("Return")
                until(lambda: visible("Confirm"), WAIT, "the question")
                xdotool("windowfocus", "--sync", visible("Confirm")[0])
                keys("Return")
                until(lambda: "přijato" in open(log_path, encoding="utf-8").read(), WAIT, "a send")
                window.focus()
                xdotool("type", "--delay", "30", "0.0.0.0")
                keys("BackSpace", "Tab", "ctrl+a")
                xdotool("type", "--delay", "30", "9.9.9.9")
                keys("Delete", "ctrl+v")
                grab(window.window, "x11-typing-during-the-wait.png")
                window.answer_box()
                # The focus is back on the button, as before the run.
                after = region(grab(window.window, "x11-after-the-run.png"), width, *box)
                check(after == before, "both fields show what they showed before the run")
                sends = (
                    open(log_path, encoding="utf-8")
                    .read()
                    .count("přijato, nová IP adresa 10.1.2.100")
                )
                check(sends == 3, "three sends of the unchanged new address: %d" % sends)
                print("  both fields unchanged after typing during the wait; 3 sends")
        finally:
            emulator.terminate()
            emulator.wait(timeout=WAIT)


if not os.environ.get("KRT40_OWN_NETNS"):
    print("needs root, for a loopback-only namespace of its own (it presses the button); skipped")
    sys.exit(77)
os.makedirs(shots, exist_ok=True)
for case in (case_keypad_enter, case_typing_during_wait):
    name = case.__name__[5:].replace("_", " ")
    try:
        case()
        print("ok    " + name)
    except (Failure, subprocess.TimeoutExpired) as failure:
        print("FAIL  %s: %s" % (name, failure))
        failures.append(name)
sys.exit(1 if failures else 0)
