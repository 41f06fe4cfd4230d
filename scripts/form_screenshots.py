#!/usr/bin/env python3
"""PNGs of the forms a user meets most, each taken from the running program under Xvfb.

    scripts/form_screenshots.sh [OUTDIR] [--binary build/bin/ZarvaneVesk]

OUTDIR/report.png    the main window with its storm-cell report (the whole screen)
OUTDIR/replay.png    the replay window at 1024x
OUTDIR/activity.png  the activity graph previewing an archive in the open dialog (the whole screen)
OUTDIR/about.png     the about box
OUTDIR/vector.png    the vector map configuration over a small two-layer map
OUTDIR/report_focus.png  the storm-cell report alone, in a 12-hour locale, the focus on its second row
OUTDIR/replay_setup.png  the replay window with its set-up dialog on their first show, under a window
                     manager (the whole screen)
OUTDIR/activity_day.png  the activity graph of a day with strikes at 06:00 and 20:00 (the whole screen)
OUTDIR/main1024.png  the main window in the auto mode on a 1024x768 desktop with a window manager (the
                     whole screen)
OUTDIR/config_over_report.png  the configuration dialog opened while the storm-cell report is open, under a
                     window manager: the dialog above the report (the whole screen)
Each picture starts the program afresh through scripts/screenshot.py.
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
# Offsets in the configuration record.
VECTOR_MAP_FILE, REPLAY_SPEED = 2211, 9624


def write_vector_map(path):
    """A ".cvm" file: a filled "Land" polygon and a "Rivers" polyline over a 0..1000 square."""
    objects = [(0, 0, [(100, 100), (900, 150), (850, 900), (150, 800)]),
               (1, 1, [(0, 500), (300, 450), (600, 560), (1000, 480)])]
    header = bytearray(320)
    header[0:2] = b"MV"
    struct.pack_into("<i", header, 8, len(objects))
    struct.pack_into("<4i", header, 28, 0, 0, 1000, 1000)
    struct.pack_into("<4d", header, 48, 1.0, 1.0, 0.0, 0.0)
    colours = [0x00FFFF, 0x205020, 0xFF8000, 0x402000, 0x0000FF, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x00FF00, 0xFF00FF]
    struct.pack_into("<10I", header, 80, *colours)
    for i, name in enumerate([b"Land", b"Rivers"]):
        header[136 + 16 * i:136 + 16 * i + len(name)] = name
    struct.pack_into("<9i", header, 280, 0, 1, -1, -1, -1, -1, -1, -1, -1)
    body = b""
    for kind, colour_class, points in objects:
        body += struct.pack("<3i", kind, colour_class, len(points))
        body += b"".join(struct.pack("<2i", x, y) for x, y in points)
    with open(path, "wb") as f:
        f.write(bytes(header) + body)


def write_archive(path, times=None):
    """A day file with a storm through the afternoon (or strikes at the given seconds of the day) and a
    busy day's counters."""
    header = bytearray(500)
    text = b"Zarvane Archive File Version 1.2"
    header[0:len(text)] = text
    struct.pack_into("<I", header, 480, 12)
    counters = struct.pack("<8I", 29900, 1280, 3100, 7700, 9900, 6600, 5500, 0)
    records = b""
    for n, t in enumerate(times if times is not None else [12 * 3600 + n * 9 for n in range(3000)]):
        noise = n % 10 == 0
        bearing = -1.0 if noise else 200.0 + n % 40
        km = -1 if noise else 40 + n % 120
        kind, polarity = (-1, -1) if noise else (n % 2, (n // 2) % 2)
        records += struct.pack("<ddIiihhIB3x4ihhh2x", bearing, bearing, t, km, km, kind, polarity, t * 1000, 0,
                               0, 0, 0, 0, 2026, 7, 4)
    with open(path, "wb") as f:
        f.write(bytes(header) + counters + records)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("outdir", nargs="?", default="screenshots")
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "bin", "ZarvaneVesk"))
    a = parser.parse_args()
    os.makedirs(a.outdir, exist_ok=True)
    fixtures = tempfile.mkdtemp(prefix="zv-forms-")
    cvm = os.path.join(fixtures, "area.cvm")
    archive = os.path.join(fixtures, "20260704.zrv")
    write_vector_map(cvm)
    write_archive(archive)
    shot = [sys.executable, os.path.join(HERE, "screenshot.py"), "--binary", a.binary]
    out = lambda name: os.path.join(a.outdir, name)
    pictures = [
        # Storm cells need about half a minute of strikes before the tracker confirms them.
        [out("report.png"), "--wait", "40", "--key", "ctrl+t", "--do", "wait:2", "--window", "root"],
        [out("replay.png"), "--cfg", "%d:I=2048" % REPLAY_SPEED, "--key", "ctrl+r", "--window", "Archive replay"],
        # The replay window's open button; in the open dialog the archive's folder, then its only file
        # selected in the list: the dialog previews the file in the activity graph.
        [out("activity.png"), "--key", "ctrl+r", "--do", "click:Archive replay:9,24",
         "--do", "type:Load Zarvane archive:" + fixtures + "/", "--do", "key:Load Zarvane archive:Return",
         "--do", "key:Load Zarvane archive:shift+Tab Down", "--do", "wait:2", "--window", "root"],
        # Alt reaches the menu bar; Left wraps round to "Help", whose fifth item is "About".
        [out("about.png"), "--key", "alt", "--do", "key:Zarvane Vesk:Left Down Down Down Down Down Return",
         "--window", "Mirevant "],
        [out("vector.png"), "--cfg", "%d:256s=%s" % (VECTOR_MAP_FILE, cvm), "--key", "ctrl+e",
         "--window", "Vector map configuration"],
    ]
    # The replay window and its set-up dialog at their first show, framed by a window manager: the
    # dialog's frame 5 px below the replay window's. Then the activity graph of a day with strikes at
    # 06:00 and 20:00, previewed in the open dialog: each peak at its hour on the marks.
    day_folder = tempfile.mkdtemp(prefix="zv-day-")
    day = os.path.join(day_folder, "20260705.zrv")
    write_archive(day, [6 * 3600 + n for n in range(0, 90, 3)] + [20 * 3600 + n for n in range(0, 90, 3)])
    pictures += [
        [out("replay_setup.png"), "--wm", "--key", "ctrl+r", "--do", "click:Archive replay:186,9", "--do", "wait:1",
         "--window", "root"],
        [out("activity_day.png"), "--key", "ctrl+r", "--do", "click:Archive replay:9,24",
         "--do", "type:Load Zarvane archive:" + day_folder + "/", "--do", "key:Load Zarvane archive:Return",
         "--do", "key:Load Zarvane archive:shift+Tab Down", "--do", "wait:1", "--window", "root"],
    ]
    # The auto window on a small desktop: with its frame it fills the screen, the map and the side
    # column whole inside it.
    pictures.append([out("main1024.png"), "--size", "1024x768", "--wm", "--window", "root"])
    # A form the user opens shows above the stay-on-top report, which is moved aside to show both.
    pictures.append([out("config_over_report.png"), "--wm", "--key", "ctrl+t",
                     "--do", "move:Zarvane TRAC report:680,620", "--do", "key:Zarvane Vesk:ctrl+c", "--do", "wait:1",
                     "--window", "root"])
    failed = False
    for args in pictures:
        if subprocess.run(shot + args).returncode != 0:
            print("no picture for", args[0], file=sys.stderr)
            failed = True

    # The storm-cell report with a focused row: the arrow key moves the focus from the first row to the
    # second, whose frame must leave its times and bearing whole. US English shows "h:mm AP" times.
    report_focus = [out("report_focus.png"), "--wait", "40", "--key", "ctrl+t",
                    "--do", "key:Zarvane TRAC report:Down", "--do", "wait:1", "--window", "Zarvane TRAC report"]
    us = dict(os.environ, LANG="en_US.UTF-8", LC_ALL="en_US.UTF-8")
    if subprocess.run(shot + report_focus, env=us).returncode != 0:
        print("no picture for", report_focus[0], file=sys.stderr)
        failed = True
    subprocess.run(["rm", "-rf", fixtures, day_folder])
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
