#!/usr/bin/env python3
"""Checks that every #include "..." in src/ and tests/ keeps to the layers.

An include may reach
  - its own module (library folder),
  - a module of the same layer or of a lower one that the including module
    names in DEPS or PUBLIC_DEPS of its quaxel_library, or that one of those
    passes on through its PUBLIC_DEPS;
and in tests/, whatever the test program links directly: its DEPS and what
those pass on through PUBLIC_DEPS (and the shared fixtures of tests/support).
Files named main.cpp belong to executables and are checked for layers only.

The layers and the layer of each library folder are listed in
cmake/layers.txt; a new module adds its line there. A line
"without FOLDER OTHER..." keeps a module off modules its layer would allow:
neither its sources nor its tests (tests/FOLDER) include them, its library
neither names them as a dependency nor reaches them through the DEPS and
PUBLIC_DEPS of the libraries it names, and its test programs do not link
them, directly or through what they link (the trade core's services build
and are tested without the forms).

  scripts/check-layers.py              check the tree this script lives in
  scripts/check-layers.py --root DIR   check another tree (same layout)
  scripts/check-layers.py --graph      print which module includes which
  scripts/check-layers.py --self-test  check the checker on planted trees

Exit status 0 when every include keeps to the rules, 1 otherwise (each
offending include is named as file:line).
"""

import argparse
import os
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
CALL = re.compile(r'\b(quaxel_library|quaxel_tests)\s*\(([^)]*)\)', re.S)
KEYWORDS = ("DEPS", "PUBLIC_DEPS")


def read_layers(path):
    """Returns (ordered layer names, {folder under src/: layer},
    {folder under src/: folders it must keep off})."""
    order, folders, without = [], {}, {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            if words[0] == "layer" and len(words) == 2:
                order.append(words[1])
            elif words[0] == "without" and len(words) >= 3:
                without.setdefault(words[1].strip("/"), set()).update(w.strip("/") for w in words[2:])
            elif len(words) == 2 and words[1] in order:
                folders[words[0].strip("/")] = words[1]
            else:
                raise SystemExit(f"{path}:{number}: neither 'layer NAME', 'FOLDER LAYER' "
                                 f"with a layer declared above nor 'without FOLDER OTHER...'")
    return order, folders, without


def parse_call(text):
    """The first quaxel_library/quaxel_tests call of a CMakeLists text:
    (kind, target, {keyword: [deps]})."""
    text = re.sub(r"#[^\n]*", "", text)
    m = CALL.search(text)
    if not m:
        return None
    words = m.group(2).split()
    deps = {k: [] for k in KEYWORDS}
    current = None
    for w in words[1:]:
        if w in KEYWORDS:
            current = w
        elif current:
            deps[current].append(w)
    return m.group(1), words[0], deps


# The layer of a library folder that cmake/layers.txt does not name.
DEFAULT_LAYER = "subsystem"


class Tree:
    def __init__(self, root):
        self.root = root
        self.order, self.layer_of_folder, self.without = read_layers(os.path.join(root, "cmake", "layers.txt"))
        # Library folders under src/ (those whose CMakeLists makes a quaxel_library).
        self.target_of_folder, self.folder_of_target = {}, {}
        self.private, self.public = {}, {}
        self.tests = {}  # folder under tests/ -> deps of its test program
        self.problems = []
        for base in ("src", "tests"):
            for dirpath, _, files in os.walk(os.path.join(root, base)):
                if "CMakeLists.txt" not in files:
                    continue
                folder = os.path.relpath(dirpath, os.path.join(root, base)).replace(os.sep, "/")
                with open(os.path.join(dirpath, "CMakeLists.txt"), encoding="utf-8") as f:
                    call = parse_call(f.read())
                if not call:
                    continue
                kind, target, deps = call
                if kind == "quaxel_library" and base == "src":
                    self.target_of_folder[folder] = target
                    self.folder_of_target[target] = folder
                    self.private[target] = deps["DEPS"]
                    self.public[target] = deps["PUBLIC_DEPS"]
                elif kind == "quaxel_tests" and base == "tests":
                    self.tests[folder] = deps["DEPS"] + deps["PUBLIC_DEPS"]
        # A library folder the table does not name is a subsystem: a new
        # subsystem needs no line there.
        for folder in sorted(self.target_of_folder):
            if folder not in self.layer_of_folder and DEFAULT_LAYER in self.order:
                self.layer_of_folder[folder] = DEFAULT_LAYER
            elif folder not in self.layer_of_folder:
                self.problems.append(f"src/{folder}/CMakeLists.txt: module has no layer in cmake/layers.txt")
        for folder in sorted(self.layer_of_folder):
            if folder not in self.target_of_folder:
                self.problems.append(f"cmake/layers.txt: src/{folder} is not a library folder")
        for folder in sorted(self.without):
            for kept in sorted(self.without[folder] | {folder}):
                if kept not in self.target_of_folder:
                    self.problems.append(f"cmake/layers.txt: without names src/{kept}, not a library folder")
            if folder not in self.target_of_folder:
                continue
            target = self.target_of_folder[folder]
            named = self.private[target] + self.public[target]
            for dep, path in self.reached_through(named):
                if self.folder_of_target.get(dep) in self.without[folder]:
                    how = f"reaches {dep} through {' -> '.join(path[:-1])}" if len(path) > 1 else f"names {dep}"
                    self.problems.append(f"src/{folder}/CMakeLists.txt: {target} {how}, "
                                         f"which src/{folder} is kept off (cmake/layers.txt)")
            for tests in sorted(self.tests):
                if not (tests + "/").startswith(folder + "/"):
                    continue
                for dep, path in self.reached_through(self.tests[tests]):
                    if self.folder_of_target.get(dep) in self.without[folder]:
                        how = f" through {' -> '.join(path[:-1])}" if len(path) > 1 else ""
                        self.problems.append(f"tests/{tests}/CMakeLists.txt: its test program links {dep}{how}, "
                                             f"which src/{folder} is kept off (cmake/layers.txt)")

    def reached_through(self, targets):
        """Every library of ours that `targets` reach through DEPS and
        PUBLIC_DEPS, each once, with the first path found to it (the named
        library first, the reached one last)."""
        found, pending = {}, [(t, [t]) for t in targets]
        while pending:
            t, path = pending.pop(0)
            if t in found or t not in self.folder_of_target:
                continue
            found[t] = path
            pending.extend((d, path + [d]) for d in self.private[t] + self.public[t])
        return sorted(found.items())

    def kept_off(self, rel, base, reached):
        """The folder whose 'without' line forbids reaching `reached` from
        the file rel (under src/ or tests/), or None."""
        inner = rel[len(base) + 1:]
        for folder, kept in self.without.items():
            if (inner + "/").startswith(folder + "/") and reached in kept:
                return folder
        return None

    def module_of(self, folders, path):
        """The deepest folder of `folders` that holds `path` (both relative)."""
        parts = path.split("/")[:-1]
        while parts:
            candidate = "/".join(parts)
            if candidate in folders:
                return candidate
            parts.pop()
        return None

    def layer_index(self, folder):
        return self.order.index(self.layer_of_folder[folder])

    def public_closure(self, targets):
        """Targets reachable through PUBLIC_DEPS from `targets` (included)."""
        seen, pending = set(), list(targets)
        while pending:
            t = pending.pop()
            if t in seen or t not in self.folder_of_target:
                continue
            seen.add(t)
            pending.extend(self.public[t])
        return seen

    def cycles(self):
        """Library cycles through DEPS and PUBLIC_DEPS."""
        found, state = [], {}

        def visit(t, stack):
            state[t] = 1
            stack.append(t)
            for d in self.private[t] + self.public[t]:
                if d not in self.folder_of_target:
                    continue
                if state.get(d) == 1:
                    found.append(stack[stack.index(d):] + [d])
                elif d not in state:
                    visit(d, stack)
            stack.pop()
            state[t] = 2

        for t in sorted(self.folder_of_target):
            if t not in state:
                visit(t, [])
        return found

    def includes(self, base):
        for dirpath, _, files in os.walk(os.path.join(self.root, base)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp", ".hpp", ".cc", ".in")):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, self.root).replace(os.sep, "/")
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m:
                            yield rel, number, m.group(1)

    def resolve(self, rel, included):
        """The src/ folder of the module an include reaches, '' for something
        that is not a module of ours (generated headers, test fixtures)."""
        here = os.path.dirname(rel)
        if os.path.exists(os.path.join(self.root, here, included)):
            target = os.path.normpath(os.path.join(here, included)).replace(os.sep, "/")
        elif os.path.exists(os.path.join(self.root, "src", included)):
            target = "src/" + included
        else:
            return ""
        if not target.startswith("src/"):
            return ""
        return self.module_of(self.target_of_folder, target[4:]) or ""

    def check(self, graph=None):
        problems = list(self.problems)
        for cycle in self.cycles():
            problems.append("library cycle: " + " -> ".join(cycle))
        allowed_cache = {}
        for base in ("src", "tests"):
            for rel, number, included in self.includes(base):
                reached = self.resolve(rel, included)
                if not reached:
                    continue
                inner = rel[len(base) + 1:]
                if (folder := self.kept_off(rel, base, reached)) is not None:
                    problems.append(f"{rel}:{number}: includes \"{included}\": {base}/{folder} is kept "
                                    f"off src/{reached} (cmake/layers.txt)")
                    continue
                if base == "src":
                    own = self.module_of(self.target_of_folder, inner)
                    if own is None:
                        continue  # not inside a library (stand-alone modules)
                    if graph is not None and reached != own:
                        graph.setdefault(own, {}).setdefault(reached, []).append(f"{rel}:{number}")
                    if reached == own:
                        continue
                    if own in self.layer_of_folder and reached in self.layer_of_folder and \
                            self.layer_index(reached) > self.layer_index(own):
                        problems.append(f"{rel}:{number}: includes \"{included}\": "
                                        f"{self.layer_of_folder[own]} module src/{own} climbs to "
                                        f"{self.layer_of_folder[reached]} module src/{reached}")
                        continue
                    if rel.endswith("/main.cpp"):
                        continue  # an executable's, linked as its CMakeLists says
                    key = ("src", own)
                    if key not in allowed_cache:
                        t = self.target_of_folder[own]
                        allowed_cache[key] = self.public_closure(self.private[t] + self.public[t] + [t])
                    if self.target_of_folder[reached] not in allowed_cache[key]:
                        problems.append(f"{rel}:{number}: includes \"{included}\": src/{reached} "
                                        f"({self.target_of_folder[reached]}) is not a dependency of "
                                        f"src/{own} ({self.target_of_folder[own]})")
                else:
                    own = self.module_of(self.tests, inner)
                    if own is None:
                        continue  # shared fixtures
                    key = ("tests", own)
                    if key not in allowed_cache:
                        allowed_cache[key] = self.public_closure(self.tests[own])
                    if self.target_of_folder[reached] not in allowed_cache[key]:
                        problems.append(f"{rel}:{number}: includes \"{included}\": src/{reached} "
                                        f"({self.target_of_folder[reached]}) is not linked by the "
                                        f"test program of tests/{own}")
        return problems


def run(root, show_graph=False, out=sys.stdout):
    tree = Tree(root)
    graph = {} if show_graph else None
    problems = tree.check(graph)
    if show_graph:
        for own in sorted(graph):
            for reached in sorted(graph[own]):
                where = graph[own][reached]
                print(f"src/{own} -> src/{reached}  ({len(where)}: {where[0]})", file=out)
    for p in problems:
        print(p, file=out)
    return 1 if problems else 0


def self_test():
    """Plants a small tree with a clean include and with bad ones, and checks
    that the checker passes the first and names each of the others."""
    layers = "layer low\nlayer high\nbase low\nother low\nside low\ntop high\nwithout other side\n"
    cmake = {
        "src/base": "quaxel_library(base DEPS z)",
        "src/other": "quaxel_library(other PUBLIC_DEPS base)",
        "src/side": "quaxel_library(side)",
        "src/top": "quaxel_library(top DEPS other)",
        "tests/base": "quaxel_tests(base_tests DEPS base)",
        "tests/other": "quaxel_tests(other_tests DEPS other)",
    }
    clean = {
        "src/base/A.h": "#pragma once\n",
        "src/other/B.h": '#include "base/A.h"\n',
        "src/top/C.cpp": '#include "other/B.h"\n#include "base/A.h"\n#include "top/C.h"\n',
        "src/top/C.h": "#pragma once\n",
        "tests/base/A_test.cpp": '#include "base/A.h"\n#include "support/Fixture.h"\n',
        "src/side/S.h": "#pragma once\n",
    }
    planted = [
        ("src/base/A.cpp", '#include "top/C.h"\n', "climbs"),
        ("src/other/B.cpp", '#include "top/C.h"\n', "climbs"),
        ("src/side/S.cpp", '#include "base/A.h"\n', "not a dependency"),
        ("tests/base/B_test.cpp", '#include "other/B.h"\n', "not linked"),
        ("src/other/D.cpp", '#include "side/S.h"\n', "kept off"),
        ("tests/other/D_test.cpp", '#include "side/S.h"\n', "kept off"),
    ]
    failures = []

    def make(root, files):
        for folder, text in cmake.items():
            os.makedirs(os.path.join(root, folder), exist_ok=True)
            with open(os.path.join(root, folder, "CMakeLists.txt"), "w") as f:
                f.write(text + "\n")
        os.makedirs(os.path.join(root, "cmake"), exist_ok=True)
        with open(os.path.join(root, "cmake", "layers.txt"), "w") as f:
            f.write(layers)
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)

    class Sink:
        def __init__(self):
            self.text = ""

        def write(self, s):
            self.text += s

    with tempfile.TemporaryDirectory() as root:
        make(root, clean)
        sink = Sink()
        if run(root, out=sink) != 0:
            failures.append("clean tree refused:\n" + sink.text)
    for path, text, why in planted:
        with tempfile.TemporaryDirectory() as root:
            make(root, dict(clean, **{path: text}))
            sink = Sink()
            if run(root, out=sink) == 0 or f"{path}:1:" not in sink.text or why not in sink.text:
                failures.append(f"planted {path} ({why}) not reported:\n{sink.text}")
    # A cycle between libraries.
    with tempfile.TemporaryDirectory() as root:
        make(root, clean)
        with open(os.path.join(root, "src/base/CMakeLists.txt"), "w") as f:
            f.write("quaxel_library(base DEPS other)\n")
        sink = Sink()
        if run(root, out=sink) == 0 or "library cycle" not in sink.text:
            failures.append("library cycle not reported:\n" + sink.text)
    # A module that names a library it is kept off or reaches one through a
    # library it names, and a test program that links one, directly or
    # through what it links.
    for folder, text, why in [
        ("src/other", "quaxel_library(other PUBLIC_DEPS base DEPS side)", "other names side"),
        ("src/base", "quaxel_library(base DEPS z side)", "other reaches side through base"),
        ("tests/other", "quaxel_tests(other_tests DEPS other side)", "links side, which"),
        ("tests/other", "quaxel_tests(other_tests DEPS other top)", "links side through top"),
    ]:
        with tempfile.TemporaryDirectory() as root:
            make(root, clean)
            if folder == "tests/other" and "top" in text:
                with open(os.path.join(root, "src/top/CMakeLists.txt"), "w") as f:
                    f.write("quaxel_library(top DEPS other side)\n")
            with open(os.path.join(root, folder, "CMakeLists.txt"), "w") as f:
                f.write(text + "\n")
            sink = Sink()
            if run(root, out=sink) == 0 or why not in sink.text:
                failures.append(f"kept-off library reached by {folder} ({why}) not reported:\n" + sink.text)
    for f in failures:
        print("self-test: " + f)
    print("self-test: " + ("failed" if failures else "passed"))
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--graph", action="store_true")
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    return run(args.root, args.graph)


if __name__ == "__main__":
    sys.exit(main())
