#!/usr/bin/env python3
"""Uses the standalone app's window as a person does, through real X input only.

The built app runs on the X display given (a private Xvfb without a window manager, see
CMakeLists.txt) with a private dummy JACK server and a home folder of its own. xdotool moves the
pointer, clicks, drags, turns the wheel and types; the outcome of every step is read from what
a user would see or find: a region of the screen that changes (or must not), the preset files,
the Trash, the settings file, the window list, the app's exit code.

Every step leaves a screenshot in the output folder, so a failure can be looked at. Waits are
for outcomes, with generous limits: the machine may be busy.

usage: window_in_use.py APP OUTPUT_FOLDER
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TIMEOUT = 30.0

# The window's design space and where things stand in it (editor/WindowLayout.h).
DESIGN_WIDTH, DESIGN_HEIGHT = 720, 346


def knob(x, y, size):
    return (x, y, size, size)


LOW_GAIN = knob(43, 170, 75)
LOW_FREQ = knob(50, 86, 61)
LOW_MID_GAIN = knob(180, 170, 75)
KNOBS = [LOW_GAIN, LOW_FREQ, LOW_MID_GAIN, knob(158, 86, 61), knob(218, 86, 61), knob(320, 170, 75),
         knob(296, 86, 61), knob(355, 86, 61), knob(458, 170, 75), knob(464, 86, 61), knob(595, 89, 84)]
PRESET_NAME = (290, 7, 150, 25)
NEXT_PRESET = (247, 21, 21, 12)
PREVIOUS_PRESET = (247, 7, 21, 12)
SAVE = (448, 7, 31, 25)
DELETE = (480, 7, 31, 25)
RANDOMISE = (512, 7, 31, 25)
NEWS = (623, 10, 20, 20)
MORE = (653, 10, 20, 20)
ABOUT_PANEL = (240, 44, 240, 258)
NEWS_PANEL = (420, 40, 230, 120)
OUTSIDE_EVERYTHING = (100, 320)


class Failure(Exception):
    pass


def centre(area):
    x, y, w, h = area
    return x + w // 2, y + h // 2


def wait_for(what, condition, timeout=TIMEOUT):
    """Polls until `condition` gives something true and returns it; fails naming `what`."""
    end = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > end:
            raise Failure("gave up waiting for " + what)
        time.sleep(0.05)


def run(*command, **kwargs):
    return subprocess.run([str(part) for part in command], check=True, capture_output=True, text=True, **kwargs).stdout


def xdotool(*arguments):
    run("xdotool", *arguments)


#==============================================================================
class Shot:
    """A grab of the whole screen, RGB."""

    def __init__(self):
        xwd = subprocess.run(["xwd", "-root", "-silent"], check=True, capture_output=True).stdout
        ppm = subprocess.run(["convert", "xwd:-", "ppm:-"], input=xwd, check=True, capture_output=True).stdout
        fields, position = [], 0
        while len(fields) < 4:
            end = ppm.index(b"\n", position)
            line = ppm[position:end]
            position = end + 1
            if not line.startswith(b"#"):
                fields += line.split()
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = ppm[position:]

    def region(self, area):
        x, y, w, h = area
        return b"".join(self.pixels[((row * self.width) + x) * 3:((row * self.width) + x + w) * 3]
                        for row in range(y, y + h))

    def save(self, path):
        header = b"P6\n%d %d\n255\n" % (self.width, self.height)
        subprocess.run(["convert", "ppm:-", path], input=header + self.pixels, check=True)


def differing_pixels(a, b, tolerance=24):
    return sum(1 for i in range(0, len(a), 3)
               if max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2])) > tolerance)


CHANGED = 40    # pixels: a control that moved, a text that changed
SAME = 4        # pixels: the same picture (the art and the text rendering are deterministic)


#==============================================================================
class App:
    """The standalone app, its window and the files it keeps."""

    def __init__(self, executable, home, jack_server):
        self.executable, self.home, self.jack_server = executable, home, jack_server
        self.process = None
        self.window = None
        self.log = os.path.join(home, "app.log")

    @property
    def presets(self):
        return os.path.join(self.home, "Documents", "Vennacorde", "Presets", "QuillmereEQ")

    @property
    def settings(self):
        return os.path.join(self.home, "Documents", "Vennacorde", "Settings", "QuillmereEQ.vcs")

    @property
    def trash(self):
        return os.path.join(self.home, ".local", "share", "Trash", "files")

    def launch(self):
        environment = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                           XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                           XDG_DOCUMENTS_DIR=os.path.join(self.home, "Documents"),
                           TMPDIR=os.path.join(self.home, "tmp"), JACK_DEFAULT_SERVER=self.jack_server)
        with open(self.log, "ab") as log:
            self.process = subprocess.Popen([self.executable], env=environment, stdout=log, stderr=log)
        self.window = wait_for("the app's window", self.find_window)
        self.settle()

    def find_window(self):
        if self.process.poll() is not None:
            raise Failure("the app ended with %d before showing its window" % self.process.returncode)
        tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
        match = re.search(r'^\s+(0x[0-9a-f]+) "Quillmere EQ": \(.*?\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', tree, re.M)
        if not match:
            return None
        info = subprocess.run(["xwininfo", "-id", match.group(1)], capture_output=True, text=True).stdout
        return tuple(int(v) for v in match.groups()[1:]) if "IsViewable" in info else None

    def settle(self):
        """Waits until the screen stays the same for a moment (painted, fades over)."""
        self.park_pointer()
        previous = [None]

        def still():
            time.sleep(0.25)
            now = Shot().pixels
            same, previous[0] = now == previous[0], now
            return same

        wait_for("the screen to settle", still)
        # the window may have changed its size meanwhile (a resize settles through the editor)
        self.window = wait_for("the app's window", self.find_window)

    def park_pointer(self):
        # away from everything, so that no hover effect shows in a grab
        xdotool("mousemove", 2, 2)

    # The editor sits at the bottom of the app's window, inside a one-pixel border; the app
    # draws its title bar and the "input muted" notice above it.
    def scale(self):
        return (self.window[0] - 2) / DESIGN_WIDTH

    def to_screen(self, point):
        width, height, x, y = self.window
        s = self.scale()
        return (x + 1 + int(point[0] * s), y + height - 1 - int(DESIGN_HEIGHT * s) + int(point[1] * s))

    def area(self, design_area):
        x, y = self.to_screen(design_area[:2])
        s = self.scale()
        return (x, y, int(design_area[2] * s), int(design_area[3] * s))

    def click(self, design_point, button=1, repeat=1):
        x, y = self.to_screen(design_point)
        xdotool("mousemove", x, y, "click", "--repeat", repeat, "--delay", 80, button)

    def grab(self, design_area):
        self.park_pointer()
        return Shot().region(self.area(design_area))

    def quit(self):
        """Closes the window with its close button, as a user does, and returns the exit code."""
        self.settle()
        width, _, x, y = self.window
        xdotool("mousemove", x + width - 17, y + 14, "click", 1)
        started = time.monotonic()
        limit = 5 * max(1.0, load_factor())
        try:
            code = self.process.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            stacks = os.path.join(self.home, "stacks.txt")
            if shutil.which("gdb"):
                with open(stacks, "w") as out:
                    subprocess.run(["gdb", "-p", str(self.process.pid), "-batch", "-ex", "thread apply all bt"],
                                   stdout=out, stderr=subprocess.STDOUT, timeout=120)
            raise Failure("the app did not end within %.0f s of closing its window (its threads: %s)" % (limit, stacks))
        print("quit in %.1f s" % (time.monotonic() - started))
        self.process = None
        return code

    def kill(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def load_factor():
    """How much busier than idle the machine is, for the one limit that is about time."""
    return os.getloadavg()[0] / max(1, os.cpu_count() or 1)


def top_windows():
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    return re.findall(r'^     0x[0-9a-f]+ "([^"]*)": .*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', tree, re.M)


def window_named(name):
    for title, w, h, x, y in top_windows():
        if title == name:
            return int(x), int(y), int(w), int(h)
    return None


def let_menu_take_clicks():
    # JUCE ignores a click that comes within 250 ms of a menu window's creation, which no
    # person manages; this is a lower bound, so a busy machine does not need more
    time.sleep(0.4)


def menus():
    return [(int(x), int(y), int(w), int(h)) for title, w, h, x, y in top_windows() if title == "menu"]


#==============================================================================
class Scenario:
    def __init__(self, app, shots):
        self.app, self.shots = app, shots
        self.step = 0

    def shot(self, name):
        self.step += 1
        self.app.park_pointer()
        Shot().save(os.path.join(self.shots, "%02d-%s.png" % (self.step, name)))

    def wait_changed(self, what, area, before):
        wait_for(what, lambda: differing_pixels(self.app.grab(area), before) > CHANGED)

    def wait_same(self, what, area, expected):
        try:
            wait_for(what, lambda: differing_pixels(self.app.grab(area), expected) <= SAME)
        except Failure:
            raise Failure("%s (%d pixels differ)" % (what, differing_pixels(self.app.grab(area), expected)))

    def choose_from_context_menu(self, design_point, path):
        """Right-clicks, then follows `path`: menu item rows (from 0) through submenus to the
        item clicked. Returns the screen area the first menu covered."""
        self.app.click(design_point, button=3)
        pointer = self.app.to_screen(design_point)

        def first_menu():
            # the pointer may already rest on an item with a submenu, which then opens as well
            found = [m for m in menus() if m[0] <= pointer[0] < m[0] + m[2] and m[1] <= pointer[1] < m[1] + m[3]]
            return found[:1]

        shown = wait_for("the menu", first_menu)
        let_menu_take_clicks()
        menu = shown[0]
        for depth, row in enumerate(path):
            item = (menu[0] + 2, menu[1] + 2 + 21 * row, menu[2] - 4, 21)
            x, y = centre(item)
            if depth == len(path) - 1:
                # JUCE takes a click only on the item it has highlighted (a faint bar)
                before = Shot().region(item)
                xdotool("mousemove", x, y)
                wait_for("the menu item to light up",
                         lambda: differing_pixels(Shot().region(item), before, tolerance=3) > CHANGED)
                xdotool("click", 1)
                break
            xdotool("mousemove", x, y)
            opened = wait_for("a submenu", lambda: [m for m in menus() if m not in shown])
            let_menu_take_clicks()
            # into the submenu straight across, so that the way there keeps it open
            xdotool("mousemove", opened[0][0] + 5, y)
            shown, menu = shown + opened, opened[0]
        wait_for("the menu to close", lambda: not menus())
        return shown[0]

    def check_menu_gone_from_screen(self, menu_area, before):
        self.app.park_pointer()
        wait_for("the closed menu's area to show the window again",
                 lambda: differing_pixels(Shot().region(menu_area), before.region(menu_area)) <= SAME)

    #==========================================================================
    def run(self):
        app = self.app
        self.shot("start")
        start = {area: app.grab(area) for area in KNOBS}
        start_name = app.grab(PRESET_NAME)

        # A knob dragged up moves; the wheel moves another; a double-click puts the first back.
        x, y = app.to_screen(centre(LOW_GAIN))
        xdotool("mousemove", x, y, "mousedown", 1)
        for step in range(1, 7):
            xdotool("mousemove", x, y - 12 * step)
        xdotool("mouseup", 1)
        self.wait_changed("the dragged knob to turn", LOW_GAIN, start[LOW_GAIN])
        self.shot("knob-dragged")

        x, y = app.to_screen(centre(LOW_MID_GAIN))
        xdotool("mousemove", x, y, "click", "--repeat", 4, "--delay", 60, 4)
        self.wait_changed("the knob under the wheel to turn", LOW_MID_GAIN, start[LOW_MID_GAIN])
        self.shot("knob-wheeled")

        app.click(centre(LOW_GAIN), repeat=2)
        self.wait_same("a double-click to reset the knob", LOW_GAIN, start[LOW_GAIN])
        self.shot("knob-reset")

        # Lock the wheeled knob through its menu: the padlock shows, the menu leaves no trace.
        padlock = (LOW_MID_GAIN[0], LOW_MID_GAIN[1], 13, 13)
        app.park_pointer()
        before_menu = Shot()
        menu_area = self.choose_from_context_menu(centre(LOW_MID_GAIN), [0, 0])   # Parameter > Lock
        self.wait_changed("the padlock", padlock, before_menu.region(app.area(padlock)))
        self.check_menu_gone_from_screen(menu_area, before_menu)
        locked = app.grab(LOW_MID_GAIN)
        self.shot("knob-locked")

        # Presets: the next one loads and leaves the locked knob alone; previous and next step back
        # and forth (from "Init", next is the second item).
        app.click(centre(NEXT_PRESET))
        self.wait_changed("the next preset's name", PRESET_NAME, start_name)
        self.wait_changed("the preset to move the low gain", LOW_GAIN, start[LOW_GAIN])
        beta_name = app.grab(PRESET_NAME)
        self.wait_same("the locked knob to stay", LOW_MID_GAIN, locked)
        self.shot("preset-next")

        app.click(centre(PREVIOUS_PRESET))
        self.wait_changed("the previous preset's name", PRESET_NAME, beta_name)
        self.shot("preset-previous")
        app.click(centre(NEXT_PRESET))
        self.wait_same("next to come back to the same preset", PRESET_NAME, beta_name)
        self.wait_same("the locked knob to stay", LOW_MID_GAIN, locked)

        # Randomise moves the knobs (the lock above is against presets, not against randomising).
        before = {area: app.grab(area) for area in KNOBS}
        app.click(centre(RANDOMISE))
        wait_for("randomise to move most knobs",
                 lambda: sum(differing_pixels(app.grab(area), before[area]) > CHANGED for area in KNOBS) >= 6)
        self.shot("randomised")

        # Save under a typed name: the file appears and the box shows it.
        self.save_as("Mine")
        mine = os.path.join(app.presets, "Mine.vcp")
        wait_for("Mine.vcp", lambda: os.path.isfile(mine))
        wait_for("the save dialog to close", lambda: window_named("Save Preset") is None)
        self.wait_changed("the box to show the saved name", PRESET_NAME, beta_name)
        self.shot("saved")

        # A typed name whose file exists: asked first, Cancel keeps the file.
        alpha = os.path.join(app.presets, "Alpha.vcp")
        with open(alpha, "rb") as file:
            alpha_before = file.read()
        self.save_as("Alpha")
        question = wait_for("the question before replacing Alpha.vcp", lambda: window_named("File already exists"))
        self.shot("overwrite-question")
        self.press_in(question, "Escape")
        wait_for("the question to close", lambda: window_named("File already exists") is None)
        with open(alpha, "rb") as file:
            if file.read() != alpha_before:
                raise Failure("Alpha.vcp was replaced although the answer was Cancel")

        # Delete through the real box: Escape keeps the preset, Return moves it to the Trash;
        # the box is gone after each answer.
        for key, deletes in (("Escape", False), ("Return", True)):
            app.click(centre(DELETE))
            box = wait_for("the delete box", lambda: window_named("Delete Preset"))
            self.shot("delete-box-" + key)
            self.press_in(box, key)
            wait_for("the delete box to close after " + key, lambda: window_named("Delete Preset") is None)
            if os.path.exists(mine) == deletes:
                raise Failure("after %s, Mine.vcp %s" % (key, "is still there" if deletes else "is gone"))
        wait_for("Mine.vcp in the Trash", lambda: os.path.isfile(os.path.join(app.trash, "Mine.vcp")))
        self.settle_and_shot("deleted")

        # About opens from the more menu and closes with a click outside the logo.
        closed = Shot()
        app.click(centre(MORE))
        menu = wait_for("the more menu", menus)[0]
        let_menu_take_clicks()
        xdotool("mousemove", menu[0] + 40, menu[1] + menu[3] - 15, "click", 1)   # About, the last item
        self.wait_changed("the about overlay", ABOUT_PANEL, closed.region(app.area(ABOUT_PANEL)))
        self.settle_and_shot("about")
        app.click(OUTSIDE_EVERYTHING)
        self.wait_same("the about overlay to close", ABOUT_PANEL, closed.region(app.area(ABOUT_PANEL)))
        self.check_menu_gone_from_screen(menu, closed)

        # The news panel opens and closes with its button.
        app.click(centre(NEWS))
        self.wait_changed("the news panel", NEWS_PANEL, closed.region(app.area(NEWS_PANEL)))
        self.settle_and_shot("news")
        app.click(centre(NEWS))
        self.wait_same("the news panel to close", NEWS_PANEL, closed.region(app.area(NEWS_PANEL)))

        # The corner dragged to a bigger size; the size is stored and comes back after a relaunch.
        width, height, x, y = app.window
        xdotool("mousemove", x + width - 4, y + height - 4, "mousedown", 1)
        for step in range(1, 11):
            xdotool("mousemove", x + width - 4 + 18 * step, y + height - 4 + 9 * step)
        xdotool("mouseup", 1)
        app.window = wait_for("the window to grow", lambda: (lambda w: w if w and w[0] > width + 100 else None)(app.find_window()))
        wait_for("the new size in the settings", lambda: stored_scale(app.settings) not in (None, 1.0))
        app.settle()
        self.shot("resized")
        grown = app.window

        code = app.quit()
        if code != 0:
            raise Failure("the app ended with exit code %d" % code)

        app.launch()
        self.shot("relaunched")
        if abs(app.window[0] - grown[0]) > 1 or abs(app.window[1] - grown[1]) > 1:
            raise Failure("relaunched at %dx%d, closed at %dx%d" % (app.window[:2] + grown[:2]))
        code = app.quit()
        if code != 0:
            raise Failure("the relaunched app ended with exit code %d" % code)

    def save_as(self, name):
        self.app.click(centre(SAVE))
        x, y, w, h = wait_for("the save dialog", lambda: window_named("Save Preset"))
        # the file name box runs along the bottom, above the buttons
        xdotool("mousemove", x + w // 2, y + h - 62, "click", 1)
        xdotool("key", "ctrl+a")
        xdotool("type", "--delay", 40, name)
        xdotool("key", "Return")

    def press_in(self, window, key):
        # keys go to the window under the pointer when no window manager hands out the focus
        x, y, w, h = window
        xdotool("mousemove", x + w // 2, y + 10, "key", key)

    def settle_and_shot(self, name):
        self.app.settle()
        self.shot(name)


def stored_scale(settings_file):
    try:
        with open(settings_file, encoding="utf-8") as file:
            match = re.search(r'WindowSize="([^"]+)"', file.read())
        return float(match.group(1)) if match else None
    except OSError:
        return None


#==============================================================================
PRESET = """<?xml version="1.0" encoding="UTF-8"?>

<QuillmereEQ_SETTINGS LowGain="{low}" LowMidGain="{lowmid}" HighGain="{high}" Output="0.5" Bypass="1"/>
"""


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2

    executable, shots = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    shutil.rmtree(shots, ignore_errors=True)
    os.makedirs(shots)

    home = tempfile.mkdtemp(prefix="quillmere-e2e-")
    for folder in ("Documents/Vennacorde/Presets/QuillmereEQ", ".config", ".local/share", "tmp"):
        os.makedirs(os.path.join(home, folder), exist_ok=True)
    presets = os.path.join(home, "Documents/Vennacorde/Presets/QuillmereEQ")
    for name, low, lowmid, high in (("Alpha", 0.1, 0.2, 0.9), ("Beta", 0.85, 0.95, 0.15)):
        with open(os.path.join(presets, name + ".vcp"), "w", encoding="utf-8") as file:
            file.write(PRESET.format(low=low, lowmid=lowmid, high=high))

    server = "quillmere-e2e-%d" % os.getpid()
    jack = subprocess.Popen(["jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r", "48000", "-p", "512"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    app = App(executable, home, server)
    scenario = Scenario(app, shots)
    status = 1
    try:
        run("jack_wait", "-s", server, "-w", "-t", "60")
        app.launch()
        scenario.run()
        status = 0
        print("window in use: every step passed; screenshots in", shots)
    except (Failure, subprocess.CalledProcessError) as failure:
        try:
            Shot().save(os.path.join(shots, "failed.png"))
        except Exception:
            pass
        print("window in use: step %d: %s" % (scenario.step + 1, failure), file=sys.stderr)
        print("screenshots of every step so far:", shots, file=sys.stderr)
        if os.path.exists(app.log):
            with open(app.log, errors="replace") as log:
                print("--- the app's output:\n" + "".join(log.readlines()[-20:]), file=sys.stderr)
    finally:
        app.kill()
        jack.send_signal(signal.SIGTERM)
        try:
            jack.wait(timeout=30)
        except subprocess.TimeoutExpired:
            jack.kill()
            jack.wait()
        if status == 0:
            shutil.rmtree(home, ignore_errors=True)
        else:
            print("the app's home folder is kept:", home, file=sys.stderr)
    return status


if __name__ == "__main__":
    sys.exit(main())
