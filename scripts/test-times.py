#!/usr/bin/env python3
"""The slowest test programs and tests of the last ctest run.

    scripts/test-times.py [BUILD_DIR] [--top N] [--limit SECONDS]

Reads BUILD_DIR/Testing/Temporary/LastTest.log (written by every ctest run)
and lists the programs by the summed time of their tests, then the slowest
tests. A test longer than --limit (30 s) is named again at the end and the
script fails, unless its name says that it kills and restarts the program
(those wait for a process to start and end several times over).
"""
import argparse
import collections
import os
import re
import sys

ALLOWED_LONG = re.compile(r'Kill|Restart', re.IGNORECASE)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('build', nargs='?', default='build')
    ap.add_argument('--top', type=int, default=15)
    ap.add_argument('--limit', type=float, default=30.0)
    args = ap.parse_args()

    log = os.path.join(args.build, 'Testing', 'Temporary', 'LastTest.log')
    tests = {}
    name = program = None
    with open(log, errors='replace') as f:
        for line in f:
            m = re.match(r'\d+/\d+ Test: (.+)$', line)
            if m:
                name, program = m.group(1).strip(), None
                continue
            m = re.match(r'Command: "([^"]+)"', line)
            if m and name:
                program = os.path.basename(m.group(1))
                continue
            m = re.match(r'Test time = +([\d.]+) sec', line)
            if m and name:
                tests[name] = (program or '?', float(m.group(1)))
                name = None

    by_program = collections.defaultdict(lambda: [0, 0.0, 0.0])
    for program, secs in tests.values():
        p = by_program[program]
        p[0] += 1
        p[1] += secs
        p[2] = max(p[2], secs)
    total = sum(secs for _, secs in tests.values())
    print(f"{len(tests)} tests, {total:.1f} s summed")
    print(f"\n{'program':34} {'tests':>5} {'sum s':>8} {'mean s':>7} {'max s':>7}")
    for program, (n, secs, longest) in sorted(by_program.items(), key=lambda x: -x[1][1])[:args.top]:
        print(f"{program:34} {n:5d} {secs:8.1f} {secs / n:7.3f} {longest:7.2f}")
    print(f"\nslowest {args.top} tests:")
    for name, (program, secs) in sorted(tests.items(), key=lambda x: -x[1][1])[:args.top]:
        print(f"{secs:7.2f} s  {name}  ({program})")
    too_long = [n for n, (_, s) in tests.items() if s > args.limit and not ALLOWED_LONG.search(n)]
    for n in too_long:
        print(f"longer than {args.limit:g} s: {n}")
    return 1 if too_long else 0


if __name__ == '__main__':
    sys.exit(main())
