#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The real krt40-ip.exe under Wine, driven as a user drives it (xdotool keys, title-bar closes)
against krt40-emulator.exe on 127.0.0.x; what Windows reports of the window comes from
window_probe.exe, what the screen shows from screenshots.

Usage: window_test.py DPI BUILD-DIR SHOTS-DIR [--layout-only | CASE...]
Runs inside the Wine session of wine_session.sh (WINEPREFIX, DISPLAY, density already set) and
inside a loopback-only network namespace: it presses the real button.
"""
import os
import shutil
import socket
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop_test import Failure, check, screen_rgb, until, xdotool  # noqa: E402

WINE = "/usr/lib/wine/wine64"
CAPTION = "KRT40-VN - Nastavení IP adresy"
TITLE = "krt40-ip"  # the application title of krt40-ip.exe
QUESTION = "Opravdu provést změnu IP adresy na 10.1.2.100 ?"
WINDOW_COLOUR = (226, 236, 240)
# Client size, and the banner rows that the lower strip leaves uncovered, per density; they
# follow the height of "0" in Wine's "MS Sans Serif": 16 at 120 PPI, 13 at 96 PPI.
LAYOUT = {120: (578, 320, 238), 96: (470, 260, 200)}

dpi = int(sys.argv[1])
build = sys.argv[2]
shots = sys.argv[3]
layout_only = "--layout-only" in sys.argv[4:]
chosen = [name for name in sys.argv[4:] if not name.startswith("--")]
here = os.path.dirname(os.path.abspath(__file__))
source = os.path.dirname(os.path.dirname(here))
program = os.path.join(build, "app/win32/krt40-ip.exe")
emulator_exe = os.path.join(build, "tools/emulator/krt40-emulator.exe")
probe_exe = os.path.join(build, "tests/window_probe.exe")
failures = []
# How long a wait for a state may take: a bound on a hang only, since Wine on a loaded machine
# takes its time for anything.
WAIT = 120


def probe(*what):
    result = subprocess.run(
        [WINE, probe_exe, *(what or ("window",))], capture_output=True, timeout=WAIT
    )
    lines = result.stdout.decode("utf-8", "replace").splitlines()
    return dict(line.split("=", 1) for line in lines if "=" in line)


def dialog():
    """The dialog open over the window, or None."""
    report = probe("dialog")
    return report if report.get("dialog") != "none" and "caption" in report else None


def x_window(name):
    """The largest visible X window of that name: a dialog captioned with the application
    title, not the taskbar entry of no size that bears the same caption."""
    found = xdotool("search", "--onlyvisible", "--name", "^" + name + "$").split()

    def area(window):
        geometry = dict(
            line.split("=")
            for line in xdotool("getwindowgeometry", "--shell", window).splitlines()
            if "=" in line
        )
        return int(geometry.get("WIDTH", 0)) * int(geometry.get("HEIGHT", 0))

    return max(found, key=area) if found else None


def net_wm_name(window):
    out = subprocess.run(
        ["xprop", "-id", window, "-notype", "_NET_WM_NAME"], capture_output=True, timeout=20
    ).stdout.decode("utf-8")
    return out.split("=", 1)[1].strip().strip('"') if "=" in out else None


def close_x_window(window):
    """A title-bar close: WM_DELETE_WINDOW, as a window manager sends it."""
    subprocess.run(
        [sys.executable, os.path.join(source, "tests/gui/close_window.py"), window],
        check=True,
        timeout=20,
    )


def keys(*names):
    xdotool("key", "--delay", "50", *names)


def type_text(text):
    xdotool("type", "--delay", "30", text)
    until(lambda: text in probe().values(), WAIT, "typed " + text)


def save_screenshot(name, window):
    geometry = xdotool("getwindowgeometry", "--shell", window)
    values = dict(line.split("=") for line in geometry.splitlines())
    path = os.path.join(shots, name)
    subprocess.run(
        [
            "import",
            "-window",
            "root",
            "-crop",
            "%sx%s+%s+%s" % (values["WIDTH"], values["HEIGHT"], values["X"], values["Y"]),
            "+repage",
            path,
        ],
        check=True,
        timeout=30,
    )
    print("  screenshot", path)


def banner_pixels(width, rows):
    """The top-left width x rows of resources/banner.bmp, as RGB rows."""
    with open(os.path.join(source, "resources/banner.bmp"), "rb") as file:
        data = file.read()
    (offset,) = struct.unpack_from("<I", data, 10)
    bmp_width, bmp_height = struct.unpack_from("<ii", data, 18)
    stride = (bmp_width * 3 + 3) & ~3
    out = []
    for y in range(rows):
        row = data[offset + (bmp_height - 1 - y) * stride :][: width * 3]
        out.append(
            bytes(b for i in range(0, len(row), 3) for b in (row[i + 2], row[i + 1], row[i]))
        )
    return out


class Emulator:
    """krt40-emulator.exe on one loopback address; its log has one line per datagram."""

    def __init__(self, address, *options):
        self.address = address
        self.log = os.path.join(shots, "emulator-%s.log" % address)
        self.file = open(self.log, "w")
        self.process = subprocess.Popen(
            [WINE, emulator_exe, "--bind", address, *options],
            stdout=self.file,
            stderr=subprocess.STDOUT,
        )
        until(
            lambda: "naslouchá" in open(self.log, encoding="utf-8").read(),
            WAIT,
            "emulator listening",
        )

    def datagrams(self):
        lines = open(self.log, encoding="utf-8").read().splitlines()
        return [line for line in lines if line.startswith("[")]

    def caught_up(self):
        """The datagrams logged before a short one sent now: the emulator logs each in the
        order it takes them, so these are all that reached it before this call."""
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as marker:
            marker.sendto(b"konec", (self.address, 8738))

        def marked():
            lines = self.datagrams()
            return lines if lines and "odmítnuto" in lines[-1] else None

        lines = until(marked, WAIT, "the emulator logging a short datagram")
        return lines[:-1]

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(timeout=WAIT)
        self.file.close()


class Program:
    """krt40-ip.exe, or a copy of it by another name, its window found and given the keyboard;
    closed from its title bar at the end if still running."""

    def __init__(self, path=program):
        self.path = path

    def __enter__(self):
        self.process = subprocess.Popen([WINE, self.path])
        self.window = until(lambda: x_window(CAPTION), WAIT, "main window")
        until(lambda: probe().get("focus") == "ButtonSet", WAIT, "first focus on ButtonSet")
        xdotool("windowfocus", "--sync", self.window)
        return self

    def focus_to(self, name):
        """Tabs until the named control has the focus (the tab order has three stops)."""
        for _ in range(3):
            focus = probe().get("focus")
            if focus == name:
                return
            keys("Tab")
            until(
                lambda: probe().get("focus") != focus,
                WAIT,
                "Tab moves the focus from %s: %r" % (focus, probe()),
            )
        check(probe().get("focus") == name, "Tab reaches " + name)

    def exit_code(self, seconds):
        try:
            return self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            return None

    def __exit__(self, *exc):
        if self.process.poll() is None:
            close_x_window(self.window)
            if self.exit_code(WAIT) is None:
                self.process.kill()
                self.process.wait()


def answer(dialog_caption, way):
    """Answers the open dialog by a key, by closing it from its title bar, or by the system
    command that the title bar, Alt+F4 and the system menu send it."""
    if way == "close":
        close_x_window(until(lambda: x_window(dialog_caption), WAIT, dialog_caption + " window"))
    elif way == "sc-close":
        post("close-dialog")
    else:
        keys(way)

    def gone():
        shown = dialog()
        return shown is None or shown["caption"] != dialog_caption

    until(gone, WAIT, dialog_caption + " gone after " + way)


def expect_message(text, way="Return"):
    box = until(dialog, WAIT, "message box " + text)
    check(box["caption"] == TITLE, "message caption %r" % box["caption"])
    check(box["text"] == text, "message text %r, expected %r" % (box["text"], text))
    check(
        box["icon"] == "none" and box["buttons"] == "OK" and box["default"] == "OK",
        "plain box with one OK: %r" % box,
    )
    check(box["owner"] == "disabled", "main window disabled under the message box")
    answer(TITLE, way)
    until(lambda: probe().get("button") == "enabled", WAIT, "button enabled again")


def expect_confirmation():
    box = until(dialog, WAIT, "confirmation")
    check(box["caption"] == "Confirm", "confirmation caption %r" % box["caption"])
    check(box["text"] == QUESTION, "question %r" % box["text"])
    check(box["icon"] == "question", "question icon, not %r" % box["icon"])
    check(box["buttons"] == "&Yes|&No", "buttons %r" % box["buttons"])
    check(box["default"] == "&Yes" and box["focus"] == "&Yes", "Yes default and focused")
    check(box["owner"] == "disabled", "main window disabled under the confirmation")
    side = {96: 32, 120: 40, 144: 48}[dpi]
    check(box["icon_size"] == "%d %d" % (side, side), "icon %s at %d PPI" % (box["icon_size"], dpi))
    cx, cy = map(int, box["centre"].split())
    sx, sy = map(int, box["screen"].split())
    check(abs(cx - sx // 2) <= 1 and abs(cy - sy // 2) <= 1, "centred on the screen: %r" % box)
    return box


def case_layout():
    width, height, rows = LAYOUT[dpi]
    with Program() as window:
        check(net_wm_name(window.window) == CAPTION, "caption via _NET_WM_NAME")
        report = probe()
        x, y, cw, ch = map(int, report["client"].split())
        check((cw, ch) == (width, height), "client %dx%d at %d PPI" % (cw, ch, dpi))
        check(
            report["TxtIP"] == "10.1.2.250" and report["TxtNewIP"] == "10.1.2.100",
            "default texts %r" % report,
        )
        save_screenshot("window-%d.png" % dpi, window.window)
        screen_width, _, pixels = screen_rgb()

        def pixel(px, py):
            at = ((y + py) * screen_width + x + px) * 3
            return tuple(pixels[at : at + 3])

        shown = [
            pixels[((y + row) * screen_width + x) * 3 :][: min(cw, 578) * 3] for row in range(rows)
        ]
        check(
            shown == banner_pixels(min(cw, 578), rows),
            "banner drawn pixel for pixel at its own size",
        )
        for px, py in ((2, ch - 2), (cw - 3, ch - 3)):
            check(
                pixel(px, py) == WINDOW_COLOUR,
                "window colour at %d,%d: %r" % (px, py, pixel(px, py)),
            )
        # The tab order: ButtonSet, TxtIP, TxtNewIP and round again. The button keeps its
        # default frame wherever the focus is, and a field reached by Tab has its whole text
        # selected.
        check(probe()["default"] == "yes", "default frame at the start")
        for expected in ("TxtIP", "TxtNewIP", "ButtonSet", "TxtIP"):
            keys("Tab")
            check(
                until(lambda: probe().get("focus"), WAIT, "focus") == expected, "Tab to " + expected
            )
            report = probe()
            check(report["default"] == "yes", "default frame with the focus in " + expected)
            if expected != "ButtonSet":
                check(
                    report.get("selection") == "0 10 of 10",
                    "whole text selected in %s: %r" % (expected, report.get("selection")),
                )
        # Closed from the title bar at one density, by Alt+F4 at the other.
        if dpi == 120:
            close_x_window(window.window)
        else:
            keys("alt+F4")
        check(window.exit_code(WAIT) == 0, "idle window closes and the program exits 0")


# Keys in the window with the device address 0.0.0.0, which fails before anything is sent: a
# run shows "Chybná IP adresa". Each row: focus, key, whether it runs, how its box is answered.
KEYS = [
    ("ButtonSet", "Return", True, "Return"),
    ("TxtIP", "Return", True, "Escape"),
    ("TxtNewIP", "Return", True, "close"),
    ("TxtNewIP", "KP_Enter", True, "space"),
    ("ButtonSet", "space", True, "Return"),
    ("TxtIP", "shift+Return", False, None),
    ("ButtonSet", "shift+Return", False, None),
    ("TxtNewIP", "ctrl+Return", False, None),
    ("TxtIP", "alt+Return", False, None),
    ("ButtonSet", "Escape", False, None),
    ("TxtIP", "Escape", False, None),
]


def case_keyboard():
    with Program() as window:
        window.focus_to("TxtIP")
        type_text("0.0.0.0")
        for focus, key, runs, way in KEYS:
            row = "%s in %s" % (key, focus)
            window.focus_to(focus)
            keys(key)
            if runs:
                try:
                    expect_message("Chybná IP adresa", way)
                    # Back where the run began; a field with its whole text selected, so
                    # that the next key replaces it.
                    until(
                        lambda: probe().get("focus") == focus,
                        WAIT,
                        "focus back in %s: %r" % (focus, probe()),
                    )
                    if focus != "ButtonSet":
                        report = probe()
                        length = len(report[focus])
                        check(
                            report.get("selection") == "0 %d of %d" % (length, length),
                            "whole text selected: %r" % report,
                        )
                except Failure as failure:
                    raise Failure("%s: %s" % (row, failure))
            else:
                # A Tab after the key moves the focus once the key has been handled; had the
                # key run the command, its box would be open by then.
                keys("Tab")
                until(
                    lambda: dialog() or probe().get("focus") != focus,
                    WAIT,
                    "Tab handled after " + row,
                )
                check(dialog() is None, row + " must do nothing")
            check(probe()["enabled"] == "yes", row + ": window usable")
            print("  %s: %s" % (row, "runs" if runs else "nothing"))
        # The Tab after Escape moves the focus once Escape has been handled.
        focus = probe().get("focus")
        keys("Escape", "Tab")
        until(
            lambda: window.process.poll() is not None or probe().get("focus") != focus,
            WAIT,
            "Tab handled after Escape",
        )
        check(window.process.poll() is None, "Escape does not close the window")


def case_consent():
    with Emulator("127.0.0.2") as device, Program() as window:
        window.focus_to("TxtIP")
        type_text("127.0.0.2")
        keys("Return")
        expect_confirmation()
        save_screenshot("confirm-%d.png" % dpi, x_window("Confirm"))
        keys("Return")
        until(lambda: probe().get("button") == "enabled", WAIT, "button enabled after success")
        # The focus goes back to TxtIP after the run; a Tab moves it on only once the run has
        # ended, when a box shown at its end would be open.
        keys("Tab")
        until(
            lambda: dialog() or probe().get("focus") == "TxtNewIP",
            WAIT,
            "Tab handled after the run",
        )
        check(dialog() is None, "success shows no message")
        lines = device.datagrams()
        check(
            len(lines) == 1 and "přijato, nová IP adresa 10.1.2.100" in lines[0],
            "exactly one good 1049-byte request: %r" % lines,
        )
        report = probe()
        check(
            report["TxtIP"] == "127.0.0.2" and report["TxtNewIP"] == "10.1.2.100",
            "fields keep their texts",
        )


def case_refusals():
    with Emulator("127.0.0.3") as device, Program() as window:
        window.focus_to("TxtIP")
        type_text("127.0.0.3")
        for way, dismiss in (
            ("n", "Return"),
            ("Escape", "Escape"),
            ("close", "close"),
            ("sc-close", "sc-close"),
        ):
            keys("Return")
            expect_confirmation()
            answer("Confirm", way)
            try:
                expect_message("IP adresa nebyla nastavena.", dismiss)
            except Failure as failure:
                raise Failure("refusal by %s: %s" % (way, failure))
        sent = device.caught_up()
        check(sent == [], "a refusal sends nothing: %r" % sent)


def case_silent_device():
    with Emulator("127.0.0.4", "--silent") as device, Program() as window:
        window.focus_to("TxtIP")
        type_text("127.0.0.4")
        window.focus_to("ButtonSet")
        keys("Return")
        expect_confirmation()
        keys("Return")

        def greyed():
            report = probe()
            return report if report.get("button") == "disabled" else None

        report = until(greyed, WAIT, "button greyed during the wait")
        save_screenshot("wait-%d.png" % dpi, window.window)
        # The focus left the greyed button for a field, so Tab still works.
        check(report["focus"] in ("TxtIP", "TxtNewIP"), "focus during the wait: %r" % report)
        keys("Return", "KP_Enter")
        # Typing during the wait, in the field that the focus went to and in the other one,
        # changes neither.
        for field in ("TxtIP", "TxtNewIP"):
            window.focus_to(field)
            xdotool("type", "--delay", "30", "10.9.9.9")
            keys("BackSpace", "Delete", "ctrl+v")
        report = probe()
        check(
            report["TxtIP"] == "127.0.0.4" and report["TxtNewIP"] == "10.1.2.100",
            "typing during the wait changes neither field: %r" % report,
        )
        expect_message("Zařízení se nehlásí.")
        lines = device.caught_up()
        check(
            len(lines) == 3 and all("přijato" in line for line in lines),
            "three sends, and Enter during the wait started nothing: %r" % lines,
        )


def post(what):
    check(probe("post", what).get("post") == "done", "posted " + what)


def taskbar():
    return probe("taskbar")


def case_close_during_wait():
    # From the title bar, and by Close on the taskbar entry.
    for address, close in (
        ("127.0.0.5", lambda window: close_x_window(window.window)),
        ("127.0.0.7", lambda window: post("close-entry")),
    ):
        close_during_wait(address, close)


def close_during_wait(address, close):
    with Emulator(address, "--silent") as device, Program() as window:
        window.focus_to("TxtIP")
        type_text(address)
        keys("Return")
        expect_confirmation()
        keys("Return")
        until(lambda: device.datagrams(), WAIT, "the first send")
        close(window)
        # The third send comes after forty polls of the wait, each of which handles the
        # window's messages, the close among them; a close that cut the wait short ends the
        # program before it.
        until(
            lambda: len(device.datagrams()) == 3 or window.process.poll() is not None,
            WAIT,
            "the third send or the program's end",
        )
        check(dialog() is None, "no box while closing")
        code = window.exit_code(WAIT)
        check(code == 0, "exit code %r after the wait" % code)
        sent = device.caught_up()
        check(len(sent) == 3, "three sends, so the close did not cut the wait short: %r" % sent)


def expect_one_entry(title, minimized=False):
    """The taskbar's rule: one entry, the application window captioned with the title, which
    owns the main window."""
    report = taskbar()
    check(report.get("entries") == "1", "one taskbar entry: %r" % report)
    check(report["entry"] == title, "entry captioned %r, not %r" % (title, report["entry"]))
    check(
        report["entry_is_window"] == "no" and report["window_owner"] == "entry",
        "the entry is the application window, which owns the main window: %r" % report,
    )
    check(
        report["entry_minimized"] == ("yes" if minimized else "no"),
        "the entry minimised: %r" % report,
    )
    if not minimized:
        check(report["entry_size"] == "0 0", "the application window has no size: %r" % report)
    return report


def case_taskbar():
    with Program() as window:
        report = expect_one_entry(TITLE)
        print(
            "  taskbar by rule: %s entry, %r, owning the window"
            % (report["entries"], report["entry"])
        )
        # The title bar's minimise minimises the entry, which hides the window; the taskbar's
        # restore shows it again, usable.
        post("minimize")
        until(lambda: taskbar().get("window_visible") == "no", WAIT, "window hidden")
        report = expect_one_entry(TITLE, minimized=True)
        check(report["window_minimized"] == "no", "the entry is minimised, not the window")
        post("restore")
        until(lambda: taskbar().get("window_visible") == "yes", WAIT, "window shown again")
        check(expect_one_entry(TITLE)["active"] == "window", "the restored window is active")
        xdotool("windowfocus", "--sync", window.window)
        window.focus_to("TxtIP")
        keys("End")
        until(lambda: probe().get("selection") == "10 10 of 10", WAIT, "the caret at the end")
        # Activating the entry (a click on it, Alt+Tab) activates the window, with its focus
        # and the field's caret, as the user left them.
        post("activate-entry")
        until(lambda: taskbar().get("active") == "window", WAIT, "the window activated")
        report = probe()
        check(report["focus"] == "TxtIP", "the focus kept in TxtIP")
        check(report.get("selection") == "10 10 of 10", "the caret kept: %r" % report)
        # Close on the taskbar entry closes the idle window.
        post("close-entry")
        check(window.exit_code(WAIT) == 0, "closed from the taskbar entry, exit 0")
    # Renamed, the program takes its title from its new name, in the taskbar and the box.
    renamed = os.path.join(shots, "Adresy.EXE")
    shutil.copyfile(program, renamed)
    with Program(renamed) as window:
        expect_one_entry("Adresy")
        window.focus_to("TxtIP")
        type_text("0.0.0.0")
        keys("Return")
        box = until(dialog, WAIT, "message box")
        check(box["caption"] == "Adresy", "the box captioned Adresy: %r" % box)
        answer("Adresy", "Return")
    os.remove(renamed)
    # A long name: the box widens until its title bar shows the whole caption.
    long_name = os.path.join(shots, "Nástroj pro nastavení adresy zařízení v provozu.exe")
    shutil.copyfile(program, long_name)
    with Program(long_name) as window:
        window.focus_to("TxtIP")
        type_text("0.0.0.0")
        keys("Return")
        box = until(dialog, WAIT, "message box")
        needed, width = map(int, box["caption_room"].split(" of "))
        print("  caption %r: needs %d px, the box is %d px wide" % (box["caption"], needed, width))
        check(needed <= width, "the whole caption shows: %r" % box)
        save_screenshot("long-caption-%d.png" % dpi, x_window(box["caption"]))
        answer(box["caption"], "Return")
    os.remove(long_name)


def case_close_under_dialog():
    """A WM_CLOSE to the window, or to every window of the process (what taskkill without /F
    sends), while a dialog is open is refused: the dialog stays, and its result and the message
    after it are shown."""
    with Emulator("127.0.0.6") as device, Program() as window:
        window.focus_to("TxtIP")
        type_text("127.0.0.6")
        keys("Return")
        expect_confirmation()
        for close in ("close", "close-all"):
            post(close)
            check(
                window.process.poll() is None and dialog()["caption"] == "Confirm",
                "the confirmation stays after " + close,
            )
        # Activating the taskbar entry activates the dialog over the window.
        post("activate-entry")
        until(lambda: taskbar().get("active") == "dialog", WAIT, "the dialog activated")
        keys("n")
        box = until(dialog, WAIT, "refusal box")
        check(box["text"] == "IP adresa nebyla nastavena.", "the refusal is shown: %r" % box)
        for close in ("close", "close-all"):
            post(close)
            box = dialog()
            check(
                box is not None and box["caption"] == TITLE,
                "the box stays after %s: %r" % (close, box),
            )
        answer(TITLE, "Return")
        keys("Return")
        expect_confirmation()
        post("close")
        post("close-all")
        keys("Return")
        until(lambda: len(device.datagrams()) == 1, WAIT, "the request after Yes")
        until(lambda: probe().get("button") == "enabled", WAIT, "button enabled after success")
        check(
            window.process.poll() is None and dialog() is None,
            "success shows nothing, and the window stays",
        )
        post("close")
        check(window.exit_code(WAIT) == 0, "an idle window closes on WM_CLOSE")


SHELL_DESKTOP = "/desktop=shell,1024x768"


def probe_in_shell(*what):
    """The probe on Wine's shell desktop, whose windows the ordinary desktop does not see."""
    out = os.path.join(shots, "shell-probe.txt")
    if os.path.exists(out):
        os.remove(out)
    command = "%s %s > %s" % (windows_path(probe_exe), " ".join(what), windows_path(out))
    subprocess.run(
        [WINE, "explorer", SHELL_DESKTOP, "cmd", "/c", command], capture_output=True, timeout=WAIT
    )

    def written():
        text = open(out, "rb").read().decode("utf-8", "replace") if os.path.exists(out) else ""
        return text if "\nend=" in "\n" + text else None

    lines = until(written, WAIT, "shell probe output").splitlines()
    return dict(line.strip().split("=", 1) for line in lines if "=" in line)


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def case_shell_taskbar():
    """Wine's own taskbar, on a shell desktop: one button for the program, the title of the
    renamed program file; Close on the entry ends it."""
    renamed = os.path.join(shots, "Adresy.EXE")
    shutil.copyfile(program, renamed)
    process = subprocess.Popen([WINE, "explorer", SHELL_DESKTOP, renamed])
    try:
        # The first program on the desktop makes it; the probe only joins it.
        until(
            lambda: xdotool("search", "--onlyvisible", "--name", "Wine desktop"),
            WAIT,
            "Wine's shell desktop",
        )
        until(lambda: probe_in_shell("taskbar").get("entries") == "1", WAIT, "program on the shell")
        shell = probe_in_shell("shell")
        print("  shell taskbar: %s button, for %r" % (shell.get("buttons"), shell.get("captions")))
        check(
            shell.get("buttons") == "1" and shell.get("captions") == "Adresy",
            "one button, for the window captioned with the title: %r" % shell,
        )
        subprocess.run(
            ["import", "-window", "root", os.path.join(shots, "shell-taskbar.png")],
            check=True,
            timeout=30,
        )
        probe_in_shell("post", "close-entry")
        until(lambda: probe_in_shell("shell").get("buttons") == "0", WAIT, "the program gone")
    finally:
        # The shell desktop itself ends with the session.
        process.kill()
        process.wait(timeout=WAIT)
        os.remove(renamed)


def case_fit():
    """Each dialog's text control measured against its text, in its own font and flags: the
    longest question and every message the command can show, as the probe composes them from
    the program's own texts."""
    result = subprocess.run([WINE, probe_exe, "fit"], capture_output=True, timeout=WAIT)
    output = result.stdout.decode("utf-8", "replace").splitlines()
    texts = [line[4:] for line in output if line.startswith("ask=")]
    lines = [line[4:] for line in output if line.startswith("fit=")]
    check(len(texts) > 1 and len(lines) == len(texts), "one measure per dialog: %r" % output)
    check(texts[0].startswith("Opravdu provést změnu IP adresy na "), "the question first")
    for line, text in zip(lines, texts):
        fields = dict(field.split("=") for field in line.split(" for ")[0].split()[1:])
        text_w, text_h = map(int, fields["text"].split("x"))
        control_w, control_h = map(int, fields["control"].split("x"))
        wrapped_w, wrapped_h = map(int, fields["wrapped"].split("x"))
        print("  %s: text %dx%d, control %dx%d" % (text, text_w, text_h, control_w, control_h))
        check(line.endswith(" for " + text), "measured %r" % line)
        check(
            text_w + 2 <= control_w and wrapped_h <= control_h and wrapped_h == text_h,
            "%r fits its control on one line, 2 px clear on its right: %s" % (text, line),
        )


def reg_colours(window, window_text):
    for name, value in (("Window", window), ("WindowText", window_text)):
        subprocess.run(
            [WINE, "reg", "add", r"HKCU\Control Panel\Colors", "/v", name, "/t", "REG_SZ"]
            + ["/d", value, "/f"],
            capture_output=True,
            timeout=WAIT,
        )


def luminance(rgb):
    def linear(channel):
        value = channel / 255
        return value / 12.92 if value <= 0.04045 else ((value + 0.055) / 1.055) ** 2.4

    r, g, b = map(linear, rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def case_theme():
    """A high-contrast scheme's colours (black windows, yellow text): each label's ink, the
    pixel of it that stands out most from the form's colour, reads at WCAG AA. Wine 8 answers
    SPI_GETHIGHCONTRAST with the scheme always off, so the window's following the scheme
    throughout is shown by the core's tests only."""
    reg_colours("0 0 0", "255 255 0")
    try:
        # The colours are read as Wine's session starts.
        subprocess.run(["/usr/lib/wine/wineserver", "-k"], capture_output=True, timeout=WAIT)
        subprocess.run(["/usr/lib/wine/wineserver", "-w"], capture_output=True, timeout=WAIT)
        with Program() as window:
            x, y, cw, _ = map(int, probe()["client"].split())
            save_screenshot("theme-%d.png" % dpi, window.window)
            width, _, pixels = screen_rgb()
            scale = cw / 578
            for name, (left, top, right) in (
                ("Stávající IP adresa:", (224, 256, 352)),
                ("Nová IP adresa:", (224, 284, 352)),
            ):
                best = 1.0
                for py in range(round(top * scale), round((top + 16) * scale)):
                    for px in range(round(left * scale), round(right * scale) - 2):
                        at = ((y + py) * width + x + px) * 3
                        best = max(best, contrast(tuple(pixels[at : at + 3]), WINDOW_COLOUR))
                print("  %s ink contrast %.2f on the form" % (name, best))
                check(best >= 4.5, "%s readable: contrast %.2f" % (name, best))
    finally:
        reg_colours("255 255 255", "0 0 0")
        subprocess.run(["/usr/lib/wine/wineserver", "-k"], capture_output=True, timeout=WAIT)
        subprocess.run(["/usr/lib/wine/wineserver", "-w"], capture_output=True, timeout=WAIT)


CASES = (
    [case_layout]
    if layout_only
    else [
        case_layout,
        case_keyboard,
        case_consent,
        case_refusals,
        case_silent_device,
        case_close_during_wait,
        case_taskbar,
        case_close_under_dialog,
        case_fit,
        case_theme,
        case_shell_taskbar,
    ]
)

for case in CASES:
    if chosen and case.__name__[5:] not in chosen:
        continue
    name = "%s at %d PPI" % (case.__name__[5:].replace("_", " "), dpi)
    started = time.monotonic()
    try:
        case()
        print("ok    %s (%.1f s)" % (name, time.monotonic() - started))
    except (Failure, subprocess.TimeoutExpired, KeyError) as failure:
        print("FAIL  %s: %s" % (name, failure))
        failures.append(name)
sys.exit(1 if failures else 0)
