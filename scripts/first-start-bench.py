#!/usr/bin/env python3
"""Times `quaxel --check` on a fresh home: each run gets an empty HOME of its
own (so the first start makes the demo enterprise), the runs' wall and CPU
seconds are printed as minimum, median and maximum.

With --phases the lines the program prints while it starts are stamped as
they arrive, and each step's share of the wall time is printed (median over
the runs), so what dominates shows.

    scripts/first-start-bench.py [--runs N] [--phases] [--home-in DIR] [PROGRAM]

PROGRAM defaults to build/src/shell/quaxel (the template database the build
leaves beside it is what a new enterprise is copied from). --home-in puts the
fresh homes under DIR (e.g. a folder on another disk, or /dev/shm to see the
time without waiting for the disk).
"""

import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def one_run(program, parent, phases):
    home = tempfile.mkdtemp(prefix="quaxel-first-start-", dir=parent)
    env = dict(os.environ)
    env["HOME"] = home
    env.pop("QUAXEL_HOME", None)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    stamps = []
    try:
        proc = subprocess.Popen([program, "--check"], env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT)
        for raw in proc.stdout:
            stamps.append((time.monotonic() - start, raw.decode("utf-8", "replace").rstrip("\n")))
        rc = proc.wait()
        wall = time.monotonic() - start
    finally:
        shutil.rmtree(home, ignore_errors=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    if rc != 0:
        sys.exit("%s --check ended with %d:\n%s" % (program, rc, "\n".join(t for _, t in stamps)))
    # Each step from the line before it: the time until the line is printed.
    steps = []
    prev = 0.0
    for at, text in stamps:
        if phases and (text.startswith("start: ") or text.startswith("quaxel: ")):
            steps.append((text, at - prev))
            prev = at
    steps.append(("(the rest, to the end of the process)", wall - prev))
    return wall, cpu, steps


def figure(name, values):
    return "%-8s min %.3f  median %.3f  max %.3f" % (name, min(values), statistics.median(values), max(values))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("program", nargs="?",
                    default=os.path.join(os.path.dirname(__file__), "..", "build", "src", "shell", "quaxel"))
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--phases", action="store_true")
    ap.add_argument("--home-in", default=None)
    args = ap.parse_args()
    program = os.path.abspath(args.program)
    one_run(program, args.home_in, False)  # warm-up: the program and the template in the page cache
    walls, cpus, all_steps = [], [], []
    for _ in range(args.runs):
        wall, cpu, steps = one_run(program, args.home_in, args.phases)
        walls.append(wall)
        cpus.append(cpu)
        all_steps.append(steps)
    print("quaxel --check on a fresh home, %d runs (seconds)" % args.runs)
    print(figure("wall", walls))
    print(figure("cpu", cpus))
    if args.phases:
        print("steps (median seconds until the line, over the runs):")
        names = [name for name, _ in all_steps[0]]
        for i, name in enumerate(names):
            values = [steps[i][1] for steps in all_steps if i < len(steps) and steps[i][0] == name]
            if values:
                print("  %6.3f  %s" % (statistics.median(values), name[:100]))


if __name__ == "__main__":
    main()
