#!/usr/bin/env python3
"""Where a build's time goes: the summed step times of a ninja log, split
into our code (src), the test programs (tests) and the rest, with the lines
each compiled unit holds, so that the cost per line of test code can be set
beside that of src.

    scripts/build-cost.py [BUILD_DIR] [--log FILE] [--top N] [--match REGEX]

The log is BUILD_DIR/.ninja_log (the last run of every step); --log reads
another one, e.g. the lines a timed run appended (scripts/time-test-build.sh).
A unity batch counts the lines of the units it includes.
"""
import argparse
import json
import os
import re
import sys


def read_log(path):
    runs = {}
    with open(path) as f:
        for line in f:
            if line.startswith('#'):
                continue
            parts = line.rstrip('\n').split('\t')
            if len(parts) < 5:
                continue
            start, end, _, output, command = parts[:5]
            # The latest run of a step replaces the earlier ones.
            runs[output] = (int(start), int(end), command)
    # A step with several outputs (a test program and the list of its tests)
    # is logged once for each: counted once, under its shortest name.
    steps = {}
    for output, run in sorted(runs.items(), key=lambda x: len(x[0])):
        if run not in steps:
            steps[run] = output
    return {output: (run[1] - run[0]) / 1000.0 for run, output in steps.items()}


def count_lines(path):
    try:
        with open(path, errors='replace') as f:
            return sum(1 for _ in f)
    except OSError:
        return 0


def unit_lines(build, source, cache={}):
    """Lines of a compiled file; a unity batch counts the units it includes."""
    if source in cache:
        return cache[source]
    total = 0
    if '/unity/' in source:
        folder = os.path.dirname(source)
        with open(source, errors='replace') as f:
            for line in f:
                m = re.match(r'#include "(\.\./[^"]+\.(?:cpp|cc))"', line)
                if m:
                    total += count_lines(os.path.normpath(os.path.join(folder, m.group(1))))
    else:
        total = count_lines(source)
    cache[source] = total
    return total


def sources_by_output(build):
    result = {}
    path = os.path.join(build, 'compile_commands.json')
    if not os.path.exists(path):
        return result
    for entry in json.load(open(path)):
        out = entry.get('output')
        if not out:
            m = re.search(r' -o (\S+)', entry.get('command', ''))
            out = m.group(1) if m else None
        if out:
            result[out] = entry['file']
    return result


def kind_of(output):
    if output.startswith('tests/'):
        return 'tests'
    if output.startswith('src/'):
        return 'src'
    return 'other'


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('build', nargs='?', default='build')
    ap.add_argument('--log', help='a ninja log other than BUILD/.ninja_log')
    ap.add_argument('--top', type=int, default=10, help='the slowest steps to list')
    ap.add_argument('--match', help='only the steps whose output matches this regular expression')
    args = ap.parse_args()

    steps = read_log(args.log or os.path.join(args.build, '.ninja_log'))
    if args.match:
        steps = {o: t for o, t in steps.items() if re.search(args.match, o)}
    sources = sources_by_output(args.build)

    sums = {}
    for output, secs in steps.items():
        kind = kind_of(output)
        step = 'compile' if output.endswith('.o') else ('pch' if output.endswith('.gch') else 'link/other')
        s = sums.setdefault(kind, {'all': 0.0, 'compile': 0.0, 'pch': 0.0, 'link/other': 0.0, 'lines': 0, 'units': 0})
        s['all'] += secs
        s[step] += secs
        if step == 'compile' and output in sources and 'pch/' not in sources[output]:
            s['lines'] += unit_lines(args.build, sources[output])
            s['units'] += 1

    total = sum(s['all'] for s in sums.values()) or 1.0
    print(f"{'':6} {'steps s':>9} {'share':>6} {'compile':>9} {'pch':>6} {'link':>7} {'objects':>7} {'lines':>8} {'s/1000 lines':>12}")
    for kind in ('src', 'tests', 'other'):
        s = sums.get(kind)
        if not s:
            continue
        per = f"{1000.0 * s['compile'] / s['lines']:.2f}" if s['lines'] else '-'
        print(f"{kind:6} {s['all']:9.1f} {100.0 * s['all'] / total:5.0f}% {s['compile']:9.1f} {s['pch']:6.1f} "
              f"{s['link/other']:7.1f} {s['units']:7d} {s['lines']:8d} {per:>12}")
    print(f"{'all':6} {total:9.1f}")
    if args.top:
        print(f"\nslowest {args.top} steps:")
        for output, secs in sorted(steps.items(), key=lambda x: -x[1])[:args.top]:
            lines = unit_lines(args.build, sources[output]) if output in sources else 0
            print(f"{secs:8.1f} s  {lines:6d} lines  {output}")


if __name__ == '__main__':
    sys.exit(main())
