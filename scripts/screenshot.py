#!/usr/bin/env python3
"""Screenshot of the running program's main window.

Starts ZarvaneVesk under Xvfb in temporary XDG folders, feeds it a serial detector on a pseudo-terminal
(strike, noise and status sentences), waits, and saves a PNG of the whole main window.

    scripts/screenshot.sh OUT.png [--size 1280x1024] [--wait 12] [--binary build/bin/ZarvaneVesk]
                                  [--reg 'Name=dword:00000001'] [--cfg OFFSET:FMT=VALUE] [--arg ARG]
                                  [--keep] [--key ctrl+c] [--window TITLE] [--pages N] [--page-key KEY]
                                  [--wm] [--panel TOP,BOTTOM,LEFT,RIGHT]

--reg adds a value to the program's registry key (right side in the registry-export format, e.g.
dword:00000001 or "text"). --cfg patches the configuration record after it has been created, e.g.
--cfg 5752:i=-1 (STATIC_SCREENMODE) with a struct format character, or a text field such as
--cfg 1955:256s=/maps/base.jpg (FullBaseMapFile). Both may be repeated. --arg adds a program argument
after -nosplash. With --keep the folders (and the program's messages in program.err) stay for a look.
--key sends key combinations to the main window first (xdotool); --do then runs further steps in order:
key:WINDOW:KEYS (keys to the window with that title), click:WINDOW:X,Y (a left click at a point of the
window), type:WINDOW:TEXT (typed into it), move:WINDOW:X,Y (the window moved to that point of the screen),
wait:SECONDS. --window takes another window by its title
("root" for the whole screen); --pages N takes N pictures, pressing --page-key in that window between them.
--wm runs a window manager (openbox) on the screen, which frames the windows as a desktop does; --panel
gives it margins that stand for a desktop panel, in pixels off each side of the work area.
"""
import argparse
import os
import random
import select
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import tty

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KEY = r"HKEY_LOCAL_MACHINE\Software\Mirevant\ZarvaneVesk\Config"
CONFIG_NAME = "confdatavk.bin"
# Offsets in the configuration record of the serial detector's settings.
COM_PORT, DETECTOR_TYPE, AUTO_CONNECT = 248, 284, 296


def wait_for(predicate, seconds):
    end = time.time() + seconds
    while time.time() < end:
        if predicate():
            return True
        time.sleep(0.1)
    return False


def write_registry(path, values):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    lines = ["Windows Registry Editor Version 5.00", "", "[" + KEY + "]"]
    lines += ['"%s"=%s' % (name, raw) for name, raw in values]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def xdotool(display, window, key):
    """Focuses the window with the title and sends it one key combination."""
    subprocess.run(["xdotool", "search", "--sync", "--name", "^%s$" % window, "windowfocus", "--sync", "key",
                    "--clearmodifiers", key], env=dict(os.environ, DISPLAY=display), check=True,
                   stdout=subprocess.DEVNULL, timeout=30)
    # A key whose shortcut opens a window can stay down for the server; released, it cannot eat the
    # same letter typed later into that window.
    subprocess.run(["xdotool", "keyup"] + key.split("+"), env=dict(os.environ, DISPLAY=display),
                   stdout=subprocess.DEVNULL, timeout=30)


def do_step(display, step):
    """One --do step: key, click, type, move or wait."""
    kind, _, rest = step.partition(":")
    env = dict(os.environ, DISPLAY=display)
    if kind == "wait":
        time.sleep(float(rest))
        return
    window, _, arg = rest.partition(":")
    find = ["xdotool", "search", "--sync", "--name", "^%s$" % window, "windowfocus", "--sync"]
    if kind == "key":
        command = find + ["key", "--clearmodifiers"] + arg.split()
    elif kind == "click":
        x, _, y = arg.partition(",")
        command = find + ["mousemove", "--window", "%1", x, y, "click", "1"]
    elif kind == "type":
        command = find + ["type", "--delay", "20", arg]
    elif kind == "move":
        x, _, y = arg.partition(",")
        command = find[:5] + ["windowmove", "%1", x, y]  # moved, not focused
    else:
        sys.exit("unknown step " + step)
    subprocess.run(command, env=env, check=True, stdout=subprocess.DEVNULL, timeout=30)
    time.sleep(1.0)


def start_window_manager(env, folder, panel):
    """openbox on the program's display and in its temporary folders (no settings of the user's own
    desktop), with the panel's margins; returns once it announces its work area."""
    top, bottom, left, right = (int(v) for v in panel.split(","))
    rc = os.path.join(folder, "openbox-rc.xml")
    with open(rc, "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<openbox_config xmlns="http://openbox.org/3.4/rc">\n'
                "<margins><top>%d</top><bottom>%d</bottom><left>%d</left><right>%d</right></margins>\n"
                "<focus><focusNew>yes</focusNew></focus>\n</openbox_config>\n" % (top, bottom, left, right))
    wm = subprocess.Popen(["openbox", "--config-file", rc], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    announced = lambda: "= " in subprocess.run(["xprop", "-root", "_NET_WORKAREA"], env=env, capture_output=True,
                                               text=True).stdout
    if not wait_for(announced, 20):
        stop(wm)
        sys.exit("the window manager did not start")
    return wm


def stop(process, seconds=30):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(seconds)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class SerialDetector:
    """The detector's side of a pseudo-terminal: a storm to the south-west, a few strays, noise."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        self.path = os.ttyname(self.slave)
        self.running = True
        self.thread = threading.Thread(target=self.run, daemon=True)

    def sentence(self, body):
        checksum = 0
        for c in body:
            checksum ^= ord(c)
        return ("$%s*%02X\r\n" % (body, checksum)).encode()

    def run(self):
        rng = random.Random(7)
        n = 0
        while self.running:
            if rng.random() < 0.8:
                bearing, miles = rng.gauss(225, 12), rng.gauss(110, 18)
            else:
                bearing, miles = rng.uniform(0, 360), rng.uniform(20, 280)
            out = self.sentence("WIMLI,%d,%.1f,%.1f" % (int(miles), max(miles, 1.0), bearing % 360))
            if n % 7 == 0:
                out += self.sentence("WIMLN")
            if n % 5 == 0:
                out += self.sentence("WIMST,0,0,0,0,%.1f" % (n * 3 % 360))
            try:
                os.write(self.master, out)
                while True:  # whatever the program sends (its settings) is read and dropped
                    ready, _, _ = select.select([self.master], [], [], 0)
                    if not ready:
                        break
                    os.read(self.master, 4096)
            except OSError:
                pass
            n += 1
            time.sleep(0.15)

    def close(self):
        self.running = False
        self.thread.join(1)
        os.close(self.master)
        os.close(self.slave)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("output")
    parser.add_argument("--size", default="1280x1024")
    parser.add_argument("--wait", type=float, default=12.0, help="seconds of strikes before the picture")
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "bin", "ZarvaneVesk"))
    parser.add_argument("--reg", action="append", default=[])
    parser.add_argument("--cfg", action="append", default=[])
    parser.add_argument("--arg", action="append", default=[], help="extra command-line argument")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folders")
    parser.add_argument("--key", action="append", default=[],
                        help="xdotool key sent to the main window before the picture (e.g. ctrl+c)")
    parser.add_argument("--do", action="append", default=[], help="further step after --key (see above)")
    parser.add_argument("--window", default="Zarvane Vesk", help="title of the window to take")
    parser.add_argument("--pages", type=int, default=1,
                        help="pictures OUT-1.png .. OUT-N.png, --page-key sent to the window between them")
    parser.add_argument("--page-key", default="ctrl+Tab")
    parser.add_argument("--wm", action="store_true", help="run a window manager (openbox) on the screen")
    parser.add_argument("--panel", default="0,0,0,0",
                        help="with --wm: TOP,BOTTOM,LEFT,RIGHT pixels a desktop panel takes off the work area")
    a = parser.parse_args()

    if not os.access(a.binary, os.X_OK):
        sys.exit("no program at %s (make build)" % a.binary)
    tmp = tempfile.mkdtemp(prefix="zv-shot-")
    env = dict(os.environ)
    for name in ("config", "data", "runtime"):
        os.makedirs(os.path.join(tmp, name), mode=0o700)
    env.update(XDG_CONFIG_HOME=os.path.join(tmp, "config"), XDG_DATA_HOME=os.path.join(tmp, "data"),
               XDG_RUNTIME_DIR=os.path.join(tmp, "runtime"), HOME=tmp)
    env.pop("QT_QPA_PLATFORM", None)
    home = os.path.join(tmp, "data", "zarvanevesk")
    registry = os.path.join(tmp, "config", "Mirevant", "ZarvaneVesk.reg")
    detector = SerialDetector()
    values = [("COM1", '"%s"' % detector.path)]
    for item in a.reg:
        name, _, raw = item.partition("=")
        values.append((name, raw))
    write_registry(registry, values)

    # A first start writes the default configuration; then it is pointed at the serial detector.
    # "-debug" counts only as the whole command line behind the program.
    first = subprocess.Popen([a.binary, "-debug"], env=dict(env, QT_QPA_PLATFORM="offscreen"),
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    log = os.path.join(home, "error.log")
    ready = lambda: os.path.exists(log) and "All subsystems ready to go" in open(log, errors="replace").read()
    if not wait_for(ready, 60):
        stop(first)
        sys.exit("the program did not start")
    stop(first)
    config = os.path.join(home, CONFIG_NAME)
    with open(config, "r+b") as f:
        record = bytearray(f.read())
        struct.pack_into("<I", record, COM_PORT, 1)
        struct.pack_into("<I", record, DETECTOR_TYPE, 2)
        struct.pack_into("<B", record, AUTO_CONNECT, 1)
        for item in a.cfg:
            where, _, value = item.partition("=")
            offset, _, fmt = where.partition(":")
            number = value.encode() if fmt.endswith("s") else float(value) if fmt in "fd" else int(value, 0)
            struct.pack_into("<" + fmt, record, int(offset), number)
        f.seek(0)
        f.write(record)

    read_fd, write_fd = os.pipe()
    # No key repeat: on a loaded machine a key's release can come late enough to repeat it into the next window.
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", a.size + "x24", "-nolisten", "tcp",
                             "-ardelay", "3600000"],
                            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    # Xvfb writes the number and then a newline; closing early would make its second write fail.
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_fd, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_fd)
    display = ":" + number.decode().strip()
    env["DISPLAY"] = display
    program = None
    wm = None
    try:
        if a.wm:
            wm = start_window_manager(env, tmp, a.panel)
        detector.thread.start()
        errors = open(os.path.join(tmp, "program.err"), "w+")
        program = subprocess.Popen([a.binary, "-nosplash"] + a.arg, env=env, stdout=errors, stderr=errors)
        time.sleep(a.wait)
        if program.poll() is not None:
            errors.seek(0)
            sys.stderr.write(errors.read()[-4000:])
            sys.exit("the program ended early (exit %s)" % program.returncode)
        for key in a.key:
            xdotool(display, "Zarvane Vesk", key)
            time.sleep(1.0)
        for step in a.do:
            do_step(display, step)
        base, ext = os.path.splitext(a.output)
        for page in range(1, a.pages + 1):
            out = a.output if a.pages == 1 else "%s-%d%s" % (base, page, ext)
            shot = subprocess.run(["import", "-display", display, "-window", a.window, out])
            if shot.returncode != 0:
                subprocess.run(["import", "-display", display, "-window", "root", out], check=True)
            print(out)
            if page < a.pages:
                xdotool(display, a.window, a.page_key)
                time.sleep(0.7)
    finally:
        if program is not None:
            stop(program)
        if wm is not None:
            stop(wm)
        detector.close()
        stop(xvfb)
        if a.keep:
            print("folders kept in", tmp)
        else:
            subprocess.run(["rm", "-rf", tmp])


if __name__ == "__main__":
    main()
