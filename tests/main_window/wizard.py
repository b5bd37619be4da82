#!/usr/bin/env python3
"""Drives ParlomindSetup.exe's wizard on an X display the way a user does.

Clicks and keys are real X input (xdotool); control places come from the
skin XML of the build; which window is up comes from window_list.exe (the
window classes X does not know); which page the main window shows is read
from its pixels against the page backgrounds of the build's skin. Every
wait polls for its condition until a deadline.

Used by the wizard flows (wizard_flows_test.py) and by scripts/demo:

  wizard.py oneclick BUILD_DIR SHOTS_DIR SETUP_EXE [installer args...]
      starts the installer, installs with the one-click button, saves a
      picture of each page it passes into SHOTS_DIR and waits for the
      finished page; closes the window and exits 0 when all went well
"""
import os
import re
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

from PIL import Image, ImageChops, ImageDraw, ImageStat

REGISTRY_KEY = r"HKCU\Software\KorVaneSoft\parlomind"
PAGES = ("one-click", "custom", "progress", "finished")
PROMPT_CLASSES = ("MessageBox1Wnd", "MessageBox2Wnd", "InstalledPathTipWnd", "NetworkTipWnd", "ExitTipWnd")


class FlowError(AssertionError):
    pass


def wait_for(what, condition, timeout=30.0, interval=0.1):
    """condition() until it gives something true; its last value otherwise fails."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise FlowError("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


# ---- Skin layout -------------------------------------------------------------

def _numbers(text, count=4):
    parts = [int(p) for p in (text or "").split(",") if p.strip()]
    return (parts + [0] * count)[:count]


class SkinLayout:
    """Places of the controls of one skin file, in window coordinates.

    Enough of the toolkit's layout for the product skin: vertical and
    horizontal layouts share their room among children without a fixed
    height or width, containers and tab layouts give every child all of it,
    insets shrink it, and floating controls sit at their "pos" in their
    parent's room.
    """

    def __init__(self, path):
        root = ET.parse(path).getroot()
        self.size = tuple(_numbers(root.get("size"), 2))
        self.named = {}
        self.floats = []  # every floating control, named or not
        body = [c for c in root if c.tag.lower() not in ("font", "image", "default")]
        for child in body:
            self._place(child, (0, 0, self.size[0], self.size[1]))

    def rect(self, name):
        if name not in self.named:
            raise FlowError("the skin has no control %r" % name)
        return self.named[name]

    def centre(self, name):
        l, t, r, b = self.rect(name)
        return (l + r) // 2, (t + b) // 2

    def _place(self, el, rect):
        if el.get("name"):
            self.named[el.get("name")] = rect
        il, it, ir, ib = _numbers(el.get("inset"))
        room = (rect[0] + il, rect[1] + it, rect[2] - ir, rect[3] - ib)
        flow = []
        for child in el:
            if child.get("float") == "true":
                l, t, r, b = _numbers(child.get("pos"))
                placed = (room[0] + l, room[1] + t, room[0] + r, room[1] + b)
                self.floats.append(placed)
                self._place(child, placed)
            else:
                flow.append(child)
        tag = el.tag.lower()
        if tag in ("verticallayout", "horizontallayout"):
            vertical = tag == "verticallayout"
            key = "height" if vertical else "width"
            extent = (room[3] - room[1]) if vertical else (room[2] - room[0])
            fixed = sum(int(c.get(key)) for c in flow if c.get(key))
            stretch = [c for c in flow if not c.get(key)]
            share = (extent - fixed) // len(stretch) if stretch else 0
            at = room[1] if vertical else room[0]
            for child in flow:
                size = int(child.get(key)) if child.get(key) else share
                if vertical:
                    width = int(child.get("width")) if child.get("width") else room[2] - room[0]
                    self._place(child, (room[0], at, room[0] + width, at + size))
                else:
                    height = int(child.get("height")) if child.get("height") else room[3] - room[1]
                    self._place(child, (at, room[1], at + size, room[1] + height))
                at += size
        else:
            for child in flow:
                self._place(child, room)


# ---- The session -----------------------------------------------------------------

class Window:
    def __init__(self, fields):
        self.hwnd, self.pid, self.cls = fields[0], fields[1], fields[2]
        self.x, self.y, self.w, self.h = (int(v) for v in fields[3:7])
        self.enabled = fields[7] == "1"
        self.title = fields[8] if len(fields) > 8 else ""

    def __repr__(self):
        return "%s %r at %d,%d %dx%d%s" % (self.cls, self.title, self.x, self.y, self.w, self.h,
                                           "" if self.enabled else " (disabled)")


class Desktop:
    """The build's Wine prefix on the current X display."""

    def __init__(self, build, shots):
        self.build = os.path.abspath(build)
        self.wine_run = os.path.join(self.build, "wine-run")
        self.bin = os.path.join(self.build, "bin")
        self.prefix = os.environ.get("WINEPREFIX", os.path.join(self.build, "wineprefix"))
        self.shots = shots
        os.makedirs(shots, exist_ok=True)
        skin = os.path.join(self.build, "skin", "tree")
        self.layouts = {}
        for name in ("mainWnd",) + PROMPT_CLASSES:
            path = os.path.join(skin, name + ".xml")
            if not os.path.exists(path):  # "exitTipWnd.xml": names are matched without case
                path = os.path.join(skin, name[0].lower() + name[1:] + ".xml")
            self.layouts[name] = SkinLayout(path)
        self.main = self.layouts["mainWnd"]
        self.backgrounds = [Image.open(os.path.join(skin, "res", "mainWnd", "bg%d.png" % n)).convert("RGB")
                            for n in range(1, 5)]
        # Where the backgrounds show on every page: no control of any page
        # and not the title bar (its buttons come and go).
        mask = Image.new("L", self.main.size, 255)
        draw = ImageDraw.Draw(mask)
        draw.rectangle((0, 0, self.main.size[0], 35), fill=0)
        for l, t, r, b in self.main.floats:
            draw.rectangle((l - 2, t - 2, r + 2, b + 2), fill=0)
        self.page_mask = mask

    # -- Windows programs
    def run(self, *args, timeout=60):
        """Runs a Windows program to its end; its output is read from a file.

        Never a pipe: a Wine process the program wakes (the desktop, a
        service) inherits the pipe and would hold it open long after.
        """
        with tempfile.TemporaryFile() as out:
            done = subprocess.run([self.wine_run] + list(args), stdin=subprocess.DEVNULL, stdout=out,
                                  stderr=subprocess.DEVNULL, timeout=timeout)
            out.seek(0)
            done.stdout = out.read()
        return done

    def windows(self):
        out = self.run(os.path.join(self.bin, "window_list.exe"))
        found = []
        for line in out.stdout.decode("utf-8", "replace").splitlines():
            fields = line.rstrip("\r").split("\t")
            if len(fields) >= 8:
                found.append(Window(fields))
        return found

    def window(self, cls):
        return next((w for w in self.windows() if w.cls == cls), None)

    def close_window(self, w):
        self.run(os.path.join(self.bin, "window_list.exe"), "close", w.hwnd)

    def running(self, exe_name):
        """Whether a process of this file name runs in the prefix."""
        return self.run(os.path.join(self.bin, "window_list.exe"), "running", exe_name).returncode == 0

    def registry(self, value):
        out = self.run("reg", "query", REGISTRY_KEY, "/v", value)
        for line in out.stdout.decode("utf-8", "replace").splitlines():
            m = re.match(r"\s*%s\s+REG_\w+\s+(.*?)\s*$" % re.escape(value), line)
            if m:
                return m.group(1)
        return None

    def forget_install(self):
        self.run("reg", "delete", REGISTRY_KEY, "/f")

    def host_path(self, windows_path):
        """A C:\\ path of the prefix as a path of this machine."""
        m = re.match(r"^([A-Za-z]):[\\/](.*)$", windows_path)
        if not m or m.group(1).upper() != "C":
            raise FlowError("not a path on C: %r" % windows_path)
        return os.path.join(self.prefix, "drive_c", *[p for p in re.split(r"[\\/]", m.group(2)) if p])

    # -- X
    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True, timeout=30)

    def click(self, x, y):
        # Over the spot first, as a hand would: the toolkit's buttons act on
        # a press that follows a hover.
        self.xdotool("mousemove", "--sync", x, y)
        self.xdotool("mousemove", "--sync", x + 1, y)
        self.xdotool("click", "1")

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", *keys)

    def type(self, text):
        self.xdotool("type", "--delay", "20", text)

    def screen(self):
        path = os.path.join(self.shots, ".screen.png")
        subprocess.run(["import", "-window", "root", path], check=True, capture_output=True, timeout=30)
        with Image.open(path) as im:
            return im.convert("RGB")

    def save(self, name, window, margin=8):
        """A picture of the window (and its shadow's room) into the shots folder."""
        crop = self.screen().crop((window.x - margin, window.y - margin, window.x + window.w + margin,
                                   window.y + window.h + margin))
        crop.save(os.path.join(self.shots, name + ".png"))
        return crop


class Installer:
    """One run of the installer with its window, started and ended by us."""

    def __init__(self, desktop, setup_exe, args, log=None):
        self.d = desktop
        self.log = log
        command = [desktop.wine_run, setup_exe] + list(args)
        if log:
            command.append("-log=Z:" + log.replace("/", "\\"))
        self.stderr = open(os.path.join(desktop.shots, ".installer-stderr.txt"), "wb")
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=self.stderr, start_new_session=True)

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=30):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise FlowError("the installer did not end within %d s" % timeout)

    def end(self):
        """Ends what is left of this run: its own process group only."""
        if self.running():
            try:
                os.killpg(self.process.pid, 9)
            except ProcessLookupError:
                pass
            self.process.wait(timeout=30)
        self.stderr.close()

    # -- What shows
    def main_window(self, timeout=30):
        def found():
            w = self.d.window("MainWnd")
            if not w:
                return None
            # The window as X knows it, by its title: the same place.
            ids = self.d.xdotool("search", "--onlyvisible", "--name", "^Parlomind$").stdout.split()
            for xid in ids:
                geo = self.d.xdotool("getwindowgeometry", "--shell", xid.decode()).stdout.decode()
                vals = dict(l.split("=", 1) for l in geo.split() if "=" in l)
                if int(vals.get("X", -1)) == w.x and int(vals.get("Y", -1)) == w.y:
                    return w
            return None
        return wait_for("the installer's main window", found, timeout)

    def prompt(self, cls=None, timeout=30):
        """Waits for a prompt (of this class) and returns it; fails on another one."""
        def up():
            for w in self.d.windows():
                if w.cls in PROMPT_CLASSES:
                    return w
            return None
        w = wait_for("a prompt (%s)" % (cls or "any"), up, timeout)
        if cls and w.cls != cls:
            raise FlowError("expected the prompt %s, got %s" % (cls, w.cls))
        return w

    def no_prompt(self):
        return not any(w.cls in PROMPT_CLASSES for w in self.d.windows())

    def page(self, window=None):
        """The main page the window shows: the background it matches best."""
        window = window or self.main_window()
        screen = self.d.screen()
        shot = screen.crop((window.x, window.y, window.x + window.w, window.y + window.h))
        mask = self.d.page_mask.copy()
        draw = ImageDraw.Draw(mask)
        for other in self.d.windows():  # whatever lies over the window
            if other.hwnd == window.hwnd:
                break
            draw.rectangle((other.x - window.x - 12, other.y - window.y - 12, other.x - window.x + other.w + 12,
                            other.y - window.y + other.h + 12), fill=0)
        scores = []
        for bg in self.d.backgrounds:
            diff = ImageChops.difference(shot, bg).convert("L")
            scores.append(ImageStat.Stat(diff, mask).mean[0])
        best = min(range(4), key=lambda i: scores[i])
        return best

    def wait_page(self, page, timeout=30):
        return self.wait_page_among((page,), timeout)

    def wait_page_among(self, pages, timeout=30):
        """Waits until the window shows one of these pages, and says which."""
        def shown():
            w = self.d.window("MainWnd")
            now = self.page(w) if w else None
            return (now,) if now in pages else None
        names = " or ".join(PAGES[p] for p in pages)
        try:
            return wait_for("the %s page" % names, shown, timeout, interval=0.2)[0]
        except FlowError:
            w = self.d.window("MainWnd")
            raise FlowError("the %s page did not show within %d s; the window shows the %s page" %
                            (names, timeout, PAGES[self.page(w)] if w else "(no window)"))

    # -- Acting
    def click(self, name, window=None, skin="mainWnd"):
        window = window or (self.main_window() if skin == "mainWnd" else self.prompt(skin))
        x, y = self.d.layouts[skin].centre(name)
        self.d.click(window.x + x, window.y + y)

    def answer(self, cls, button):
        """Clicks a button of the prompt of this class, and waits until it is gone."""
        w = self.settled(self.prompt(cls))

        def gone():
            return not self.running() or all(x.hwnd != w.hwnd for x in self.d.windows())
        # A click that lands while the prompt is still being set up is lost;
        # the same prompt still there later gets it again.
        for _ in range(3):
            self.click(button, w, cls)
            try:
                wait_for("the prompt %s to go" % cls, gone, 5)
                return
            except FlowError:
                pass
        raise FlowError("the prompt %s stayed after three clicks on %s" % (cls, button))

    def settled(self, window, timeout=15):
        """Waits until the window is painted and its picture stands still in
        one place; returns the window as it stands then."""
        last = [None, None]  # the place and the picture of the previous look

        def still():
            now = next((x for x in self.d.windows() if x.hwnd == window.hwnd), None)
            if now is None:
                return None
            box = (now.x, now.y, now.x + now.w, now.y + now.h)
            shot = self.d.screen().crop(box)
            same = last[0] == box and ImageChops.difference(shot, last[1]).getbbox() is None
            last[0], last[1] = box, shot
            return now if same and len(shot.getcolors(1 << 16) or range(1 << 16)) > 8 else None
        return wait_for("the window %s to be painted" % window.cls, still, timeout, interval=0.15)

    def band_drawn(self, name, window=None):
        """Whether anything is drawn in the control's place (more than a plain background)."""
        window = window or self.main_window()
        l, t, r, b = self.d.main.rect(name)
        crop = self.d.screen().crop((window.x + l, window.y + t, window.x + r, window.y + b))
        return len(set(crop.getdata())) > 8


def oneclick(build, shots, setup, args):
    """The demo's unattended walk through the window; 0 when the finished page showed."""
    d = Desktop(build, shots)
    run = Installer(d, setup, args)
    try:
        w = run.main_window(60)
        run.wait_page(0)
        d.save("1-one-click", w)
        print("the one-click page is up; clicking %s" % "立即安装", flush=True)
        run.click("defaultInstallBtn", w)
        if run.wait_page_among((2, 3)) == 2:  # a quick install may be past it already
            print("installing ...", flush=True)
            # The picture once the bar has moved, unless the page goes first.
            l, t, r, b = d.main.rect("installPrg")
            bar = (w.x + l, w.y + t, w.x + r, w.y + b)
            start = d.screen().crop(bar)
            try:
                wait_for("the progress bar to move",
                         lambda: ImageChops.difference(d.screen().crop(bar), start).getbbox() is not None, 20)
                d.save("2-progress", w)
            except FlowError:
                pass
        run.wait_page(3, timeout=300)
        d.save("3-finished", w)
        print("the finished page is up; closing the window", flush=True)
        run.click("closebtn", w)
        code = run.wait_exit(30)
        print("ParlomindSetup.exe exited with %d" % code, flush=True)
        return 0 if code == 0 else 1
    except FlowError as e:
        print("the walk through the window failed: %s" % e, file=sys.stderr)
        try:
            d.save("failure", d.window("MainWnd") or Window(["0", "0", "-", "0", "0", "1024", "768", "1"]), 0)
        except Exception:  # the picture is a help, not the point
            pass
        return 1
    finally:
        run.end()


if __name__ == "__main__":
    if len(sys.argv) >= 5 and sys.argv[1] == "oneclick":
        sys.exit(oneclick(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:]))
    print(__doc__, file=sys.stderr)
    sys.exit(2)
