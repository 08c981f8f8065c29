#!/usr/bin/env python3
"""Checks the include arrows of the source folders.

Each folder is a layer and may include only itself and the layers it links
(listed below, as the CMake files link them). Inside a folder, a header and
its source are one unit (with its private "<unit>parts.h", which holds what
the unit hides behind a pointer), and the units' includes must not form a
circle.
Usage: include-scan.py [SOURCE_ROOT]
Prints every offence and exits with 1 when there is one.
"""
import os
import re
import sys

# The layers each folder may include, besides itself.
ALLOWED = {
    "model": set(),
    "engine": {"model"},
    "jobs": {"model", "engine"},
    "imageio": {"model"},
    "faces": {"model"},
    "video": {"model", "engine", "jobs"},
    "editing": {"model", "engine"},
    "windows": {"model", "engine", "jobs", "imageio", "video", "faces", "editing"},
    "app": {"model", "engine", "jobs", "imageio", "video", "faces", "editing", "windows"},
    "cli": {"model", "engine", "jobs", "imageio", "video", "faces"},
    "bench": {"model", "engine", "jobs", "imageio", "video", "faces", "editing", "windows", "tests"},
    # The seed maker builds the tests' picture variants into itself.
    "fuzz": {"model", "engine", "imageio", "faces", "tests"},
    "tests": {"model", "engine", "jobs", "imageio", "video", "faces", "editing", "windows", "cli"},
}
# The folders whose units must be free of include circles. The others join
# once theirs are gone.
CIRCLE_FREE = {"windows", "model", "jobs", "editing", "video", "imageio", "faces", "cli", "app"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/([^"]+)"', re.M)


def unit_of(name):
    stem = os.path.splitext(name)[0]
    return stem[: -len("parts")] if stem.endswith("parts") else stem


def sources(root, folder):
    for base, _, files in os.walk(os.path.join(root, folder)):
        for name in files:
            if name.endswith((".h", ".cpp")):
                yield os.path.join(base, name)


def circle(graph):
    """A circle of the graph as a list of nodes, or None."""
    state = {}

    def visit(node, path):
        state[node] = 1
        path.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt, path)
                if found:
                    return found
        path.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node, [])
            if found:
                return found
    return None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    faults = []
    for folder, allowed in ALLOWED.items():
        units = {}
        for path in sources(root, folder):
            rel = os.path.relpath(path, root)
            unit = unit_of(os.path.relpath(path, os.path.join(root, folder)))
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for layer, header in INCLUDE.findall(text):
                if layer not in ALLOWED:
                    continue
                if layer != folder and layer not in allowed:
                    faults.append(f"{rel}: includes {layer}/{header}, a layer above or beside {folder}/")
                if layer == folder:
                    other = unit_of(header)
                    if other != unit:
                        units.setdefault(unit, set()).add(other)
        found = circle(units) if folder in CIRCLE_FREE else None
        if found:
            faults.append(f"{folder}/: include circle " + " -> ".join(found))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
