#!/usr/bin/env python3
"""Time from SIGTERM to exit of the program with a large settings file.

Usage: scripts/settings_stop_time.py BINARY [VALUES] [RUNS]
Writes VALUES extra values (default 1,000,000) into the program's settings key in a fresh set of XDG
folders, then starts the program RUNS times (default 3) with -debug, waits for its ready line in the
log, sends SIGTERM and measures until it has exited.
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

KEY = "[HKEY_LOCAL_MACHINE\\Software\\Mirevant\\ZarvaneVesk\\Config]"


def main():
    binary = os.path.abspath(sys.argv[1])
    values = int(sys.argv[2]) if len(sys.argv) > 2 else 1000000
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    root = tempfile.mkdtemp(prefix="zv-stop-time-")
    config, data, runtime = (os.path.join(root, d) for d in ("config", "data", "runtime"))
    for d in (config, data, runtime):
        os.makedirs(d)
    os.chmod(runtime, 0o700)
    reg = os.path.join(config, "Mirevant", "ZarvaneVesk.reg")
    os.makedirs(os.path.dirname(reg))
    with open(reg, "w") as f:
        f.write("Windows Registry Editor Version 5.00\n\n" + KEY + "\n")
        f.writelines('"Extra%07d"=dword:%08x\n' % (i, i) for i in range(values))
    print("settings file: %d values, %.1f MB" % (values, os.path.getsize(reg) / 1e6))
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=config, XDG_DATA_HOME=data,
               XDG_RUNTIME_DIR=runtime, HOME=root)
    log = os.path.join(data, "zarvanevesk", "error.log")
    for run in range(runs):
        before = open(log).read().count("All subsystems ready to go") if os.path.exists(log) else 0
        started = time.monotonic()
        proc = subprocess.Popen([binary, "-debug"], env=env, stdout=subprocess.DEVNULL)
        while not os.path.exists(log) or open(log).read().count("All subsystems ready to go") == before:
            if proc.poll() is not None:
                sys.exit("the program ended before it was ready")
            time.sleep(0.02)
        ready = time.monotonic() - started
        time.sleep(1.0)
        sent = time.monotonic()
        proc.send_signal(signal.SIGTERM)
        rc = proc.wait()
        print("run %d: ready after %.2f s; exit %d %.3f s after SIGTERM" % (run + 1, ready, rc, time.monotonic() - sent))
    subprocess.run(["rm", "-rf", root])


if __name__ == "__main__":
    main()
