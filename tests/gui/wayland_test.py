#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The real krt40-ip on a Wayland desktop: Weston nested in the X server of with_xvfb.sh, where
xdotool's clicks and keys reach it; what the program asks of the compositor comes from its
WAYLAND_DEBUG log, what the screen shows from screenshots of the X server.

Usage: wayland_test.py PROGRAM EMULATOR BANNER SHOTS-DIR
Runs inside the loopback-only namespace of with_xvfb.sh: it presses the real button, against
krt40-emulator on 127.0.18.1.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop_test import Failure, check, screen_rgb, until, xdotool  # noqa: E402

program, emulator_exe, banner_file, shots = sys.argv[1:5]
DEVICE = "127.0.18.1"
CAPTION = "KRT40-VN - Nastavení IP adresy"
QUESTION_TITLE = "Confirm"
failures = []
# How long a wait for a state may take: a bound on a hang only.
WAIT = 60


def save_screenshot(name):
    path = os.path.join(shots, name)
    subprocess.run(["import", "-window", "root", path], check=True, timeout=30)
    print("  screenshot", path)


def banner_row(row, left, count):
    """count RGB pixels of the banner's row, from column left."""
    with open(banner_file, "rb") as file:
        data = file.read()
    (offset,) = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    stride = (width * 3 + 3) & ~3
    start = offset + (height - 1 - row) * stride + left * 3
    bgr = data[start : start + count * 3]
    return bytes(b for i in range(0, len(bgr), 3) for b in (bgr[i + 2], bgr[i + 1], bgr[i]))


# A stretch of the banner across the maker's logo, which nothing else on the screen shows.
MARK_ROW, MARK_LEFT, MARK_COUNT = 60, 20, 80


def client_origin():
    """Where the window's client area (the banner's top-left corner) is on the screen: the
    stretch of one row found, and three more rows of the banner where it puts them."""
    width, _, pixels = screen_rgb()
    mark = banner_row(MARK_ROW, MARK_LEFT, MARK_COUNT)
    at = pixels.find(mark)
    while at >= 0:
        x, y = at // 3 % width - MARK_LEFT, at // 3 // width - MARK_ROW
        if at % 3 == 0 and all(
            pixels[start : start + MARK_COUNT * 3] == banner_row(row, MARK_LEFT, MARK_COUNT)
            for row in (MARK_ROW - 25, MARK_ROW + 7, MARK_ROW + 30)
            for start in [((y + row) * width + x + MARK_LEFT) * 3]
        ):
            return x, y
        at = pixels.find(mark, at + 1)
    return None


class Log:
    """The program's WAYLAND_DEBUG log: its toplevels, their titles, parents and requests."""

    def __init__(self, path, toplevels=None):
        self.path = path
        # When given: only what came before the program made its toplevel after this many.
        self.limit = toplevels

    def text(self):
        with open(self.path, encoding="utf-8", errors="replace") as file:
            text = file.read()
        if self.limit is not None:
            made = list(re.finditer(r"^.*-> xdg_surface@\d+\.get_toplevel\(", text, re.M))
            if len(made) > self.limit:
                text = text[: made[self.limit].start()]
        return text

    def before_toplevel(self, count):
        """The log as it stood before the program made its toplevel after the first count."""
        return Log(self.path, count)

    def toplevels(self):
        """Each toplevel the program made, in order: id, title, parent id, still open, and the
        id of its surface."""
        found = []
        current = {}
        surfaces = {}
        for line in self.text().splitlines():
            role = re.search(
                r"-> xdg_wm_base@\d+\.get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\)",
                line,
            )
            if role:
                surfaces[role.group(1)] = role.group(2)
                continue
            made = re.search(
                r"-> xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\)", line
            )
            if made:
                entry = {
                    "id": made.group(2),
                    "title": None,
                    "parent": None,
                    "open": True,
                    "surface": surfaces.get(made.group(1)),
                }
                found.append(entry)
                current[entry["id"]] = entry
                continue
            request = re.search(r"-> xdg_toplevel@(\d+)\.(\w+)\((.*)\)", line)
            if not request or request.group(1) not in current:
                continue
            entry = current[request.group(1)]
            name, arguments = request.group(2), request.group(3)
            if name == "set_title":
                entry["title"] = arguments.strip('"')
            elif name == "set_parent":
                parent = re.search(r"xdg_toplevel@(\d+)", arguments)
                entry["parent"] = parent.group(1) if parent else None
            elif name == "destroy":
                entry["open"] = False
                del current[request.group(1)]
        return found

    def open_titled(self, title):
        return [t for t in self.toplevels() if t["open"] and t["title"] == title]

    def keyboard_surface(self):
        """The id of the program's surface that has the keyboard now, or None (the compositor
        gives it to a new dialog, and back to the window after a dialog has gone, a while
        later; keys before then reach no one)."""
        moves = re.findall(r"wl_keyboard@\d+\.(enter|leave)\(\d+, wl_surface@(\d+)", self.text())
        return moves[-1][1] if moves and moves[-1][0] == "enter" else None

    def keyboard_on(self, toplevel):
        return self.keyboard_surface() == toplevel["surface"]

    def keyboard_on_window(self):
        return self.keyboard_on(self.toplevels()[0])

    def keyboard_on_an_open_toplevel(self):
        return self.keyboard_surface() in {t["surface"] for t in self.toplevels() if t["open"]}

    def requests(self, name):
        return re.findall(r"-> xdg_\w+@\d+\." + name + r"\(([^)]*)\)", self.text())


class Session:
    """Weston nested in the X server, and the program on it."""

    def __init__(self, work):
        self.work = work
        self.weston = subprocess.Popen(
            [
                "weston",
                "--backend=x11-backend.so",
                "--use-pixman",
                "--socket=krt40-nested",
                "--idle-time=0",
                "--width=1000",
                "--height=760",
            ],
            stdout=open(os.path.join(work, "weston.log"), "w"),
            stderr=subprocess.STDOUT,
        )
        socket = os.path.join(os.environ["XDG_RUNTIME_DIR"], "krt40-nested")
        until(lambda: os.path.exists(socket), WAIT, "Weston's socket")
        self.output = until(
            lambda: xdotool("search", "--class", "weston"),
            WAIT,
            "Weston's window",
        ).split()[0]
        environment = dict(os.environ, WAYLAND_DISPLAY="krt40-nested", WAYLAND_DEBUG="1")
        environment.pop("DISPLAY", None)
        environment.pop("QT_QPA_PLATFORM", None)
        self.log = Log(os.path.join(work, "program.log"))
        self.program = subprocess.Popen(
            [program],
            env=environment,
            stdout=open(self.log.path, "w"),
            stderr=subprocess.STDOUT,
        )
        until(lambda: self.log.requests("set_window_geometry"), WAIT, "the window's geometry")
        self.origin = until(client_origin, WAIT, "the window on the screen")
        xdotool("windowfocus", "--sync", self.output)
        # Weston follows the pointer only once it has entered its window from outside.
        xdotool("mousemove", "--sync", "1270", "1015")
        xdotool("mousemove", "--sync", "500", "700")

    def alive(self):
        return self.program.poll() is None

    def click(self, x, y, repeat=1):
        """A click at a point of the client area (negative y: on the title bar above it)."""
        self.point_at(x, y)
        xdotool("click", "--repeat", str(repeat), "--delay", "80", "1")

    def point_at(self, x, y):
        ox, oy = self.origin
        xdotool("mousemove", "--sync", str(ox + x), str(oy + y))

    def keys(self, *names):
        xdotool("key", "--delay", "60", *names)

    def close(self):
        for process in (self.program, self.weston):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=WAIT)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


def geometry(log):
    return [tuple(map(int, g.split(", "))) for g in log.requests("set_window_geometry")]


def case_fixed_size(session):
    """The compositor is told one fixed size, the window's whole geometry: our own title bar
    has no maximise and no edges; its maximise spot, a double click and a drag at the edge
    leave the window as it was."""
    log = session.log
    first = geometry(log)[0]
    minimum, maximum = log.requests("set_min_size")[-1], log.requests("set_max_size")[-1]
    print("  geometry %r, min %s, max %s" % (first, minimum, maximum))
    check(minimum == maximum == "%d, %d" % first[2:], "min = max = the window's geometry")
    save_screenshot("wayland-window.png")
    # The form keeps the design's proportions, 578 x 320, at every density.
    bar = first[3] - round(first[2] * 320 / 578)
    check(bar > 0, "a title bar above the client area: %r" % (first,))
    width = first[2]
    # Where Qt's own bar has its maximise button (18 px, 5 px right of it the close button,
    # 8 px from the right edge), its middle, then the middle of the bar.
    session.click(width - 8 - 18 - 5 - 9, -bar // 2)
    session.click(width // 2, -bar // 2, repeat=2)
    # A press at the right edge dragged outwards, as to resize.
    session.point_at(width - 1, 100)
    xdotool("mousedown", "1")
    session.point_at(width + 80, 140)
    xdotool("mouseup", "1")
    # The program takes the compositor's events in order: once Return after them has opened
    # the question, they have all been handled, and whatever they asked for is in the log
    # before the question's toplevel. Escape answers it, Return dismisses the refusal.
    until(log.keyboard_on_window, WAIT, "the keyboard on the window after the clicks")
    session.keys("Return")
    expect_dialog(session, QUESTION_TITLE, "the question after the clicks")
    handled = log.before_toplevel(1)
    session.keys("Escape")
    expect_closed(session, QUESTION_TITLE, "the question answered")
    refusal = until(
        lambda: [t for t in log.toplevels()[1:] if t["open"] and t["title"]], WAIT, "the refusal"
    )[0]["title"]
    expect_dialog(session, refusal, "the refusal after the clicks")
    session.keys("Return")
    expect_closed(session, refusal, "the refusal dismissed")
    check(session.alive(), "the program lives: %s" % log.text()[-300:])
    for request in ("set_maximized", "set_fullscreen", "resize"):
        check(not handled.requests(request), "no %s asked for" % request)
    check(set(geometry(handled)) == {first}, "the geometry stays: %r" % geometry(handled))
    # The screen shows the window again once the compositor has drawn over the boxes.
    until(
        lambda: client_origin() == session.origin,
        WAIT,
        "the window still shows whole, where it was",
    )
    save_screenshot("wayland-after-maximise-clicks.png")


def field(session, name):
    """A point inside the field, at 96 PPI (the form's places scaled by 13/16)."""
    tops = {"TxtIP": 252, "TxtNewIP": 280}
    return (352 * 13 // 16 + 20, tops[name] * 13 // 16 + 8)


def type_into(session, name, text):
    session.click(*field(session, name))
    session.keys("ctrl+a")
    xdotool("type", "--delay", "40", text)


def expect_dialog(session, title, what):
    dialogs = until(lambda: session.log.open_titled(title), WAIT, what)
    check(len(dialogs) == 1, "one %s open: %r" % (title, dialogs))
    main = session.log.toplevels()[0]
    check(dialogs[0]["parent"] == main["id"], "%s is a child of the window: %r" % (title, dialogs))
    until(lambda: session.log.keyboard_on(dialogs[0]), WAIT, "the keyboard on " + what)
    return dialogs[0]


def expect_closed(session, title, what):
    until(lambda: not session.log.open_titled(title), WAIT, what)
    until(session.log.keyboard_on_an_open_toplevel, WAIT, "the keyboard back after " + what)


def case_keys_and_dialogs(session):
    """Enter, keypad Enter, Esc, Yes and No as under X11; both dialogs children of the window,
    and the blocked window cannot take the keyboard from them."""
    type_into(session, "TxtIP", "0.0.0.0")
    title = None
    for key, dismiss in (("Return", "Escape"), ("KP_Enter", "Return"), ("KP_Enter", "KP_Enter")):
        session.keys(key)
        box = until(
            lambda: [t for t in session.log.toplevels()[1:] if t["open"] and t["title"]],
            WAIT,
            "box after " + key,
        )[0]
        title = box["title"]
        expect_dialog(session, title, "message box after " + key)
        save_screenshot("wayland-message.png")
        session.keys(dismiss)
        expect_closed(session, title, "box dismissed by " + dismiss)
        print("  %s runs, %s dismisses the box" % (key, dismiss))
    with Emulator() as device:
        type_into(session, "TxtIP", DEVICE)
        session.keys("Return")
        expect_dialog(session, QUESTION_TITLE, "the question")
        save_screenshot("wayland-confirm.png")
        # A click on the blocked window; Esc still answers the question.
        session.click(40, 40)
        session.keys("Escape")
        expect_closed(
            session, QUESTION_TITLE, "Esc answers the question after a click on the window"
        )
        expect_dialog(session, title, "the refusal")
        session.keys("Return")
        expect_closed(session, title, "the refusal dismissed")
        session.keys("Return")
        expect_dialog(session, QUESTION_TITLE, "the question again")
        session.keys("n")
        expect_dialog(session, title, "the refusal after No")
        session.keys("space")
        expect_closed(session, title, "the refusal dismissed by Space")
        check(device.requests() == 0, "no request after refusals")
        session.keys("Return")
        expect_dialog(session, QUESTION_TITLE, "the question a third time")
        session.keys("y")
        until(lambda: device.requests() == 1, WAIT, "the request after Yes")
        # No later event proves that the run has ended here: keys during its wait are dropped,
        # and its end changes nothing that Wayland or the screen shows for sure. A box shown
        # at the end would come within the first poll after the acknowledgement, so half a
        # second is waited; this can miss such a box on a loaded machine, never fail for want
        # of time.
        time.sleep(0.5)
        check(
            [t for t in session.log.toplevels()[1:] if t["open"]] == [],
            "success shows nothing",
        )
    check(session.alive(), "the program lives")


class Emulator:
    def __init__(self):
        self.log = os.path.join(shots, "wayland-emulator.log")

    def __enter__(self):
        self.file = open(self.log, "w")
        self.process = subprocess.Popen(
            [emulator_exe, "--bind", DEVICE], stdout=self.file, stderr=subprocess.STDOUT
        )
        until(lambda: "naslouchá" in open(self.log, encoding="utf-8").read(), WAIT, "emulator")
        return self

    def requests(self):
        return open(self.log, encoding="utf-8").read().count("přijato")

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(timeout=WAIT)
        self.file.close()


if not shutil.which("weston"):
    print("needs Weston (scripts/deps installs it); skipped")
    sys.exit(77)
if not os.environ.get("KRT40_OWN_NETNS"):
    print("needs root, for a loopback-only namespace of its own (it presses the button); skipped")
    sys.exit(77)
os.makedirs(shots, exist_ok=True)
with tempfile.TemporaryDirectory() as work:
    session = Session(work)
    try:
        for case in (case_fixed_size, case_keys_and_dialogs):
            name = case.__name__[5:].replace("_", " ")
            try:
                case(session)
                print("ok    " + name)
            except (Failure, subprocess.TimeoutExpired) as failure:
                print("FAIL  %s: %s" % (name, failure))
                save_screenshot("wayland-failed-%s.png" % case.__name__[5:])
                shutil.copy(session.log.path, os.path.join(shots, "wayland-program.log"))
                failures.append(name)
    finally:
        session.close()
sys.exit(1 if failures else 0)
