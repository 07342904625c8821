#!/usr/bin/env python3
"""Fails when a quoted #include crosses the layers against the allowed edges.

Each folder below is a layer; a file may include files of its own layer and
of the layers its entry names, nothing else. Folders not named here (tests/,
bench/, examples/ and the like) may include anything.

Usage: check_layers.py [root]   (the root defaults to the checkout this
script is in). Prints each offending file:line with its edge; exits 1 when
there is one.
"""

import os
import re
import subprocess
import sys

# The system's layers, each above those after it: a layer uses only the
# layers listed after it. Layers in one group are side by side and do not
# use each other.
SYSTEM_ORDER = [
    ["app"],
    ["scenarios"],
    ["word", "excel"],
    ["oleserver"],
    ["automation"],
    ["platform/vcl"],
    ["platform/typelib"],
    ["platform/com"],
]

# The layers beside the system and what they use.
OTHER_LAYERS = {
    "servers/shared": ["platform/typelib", "platform/com"],
    "servers/word": ["servers/shared", "platform/typelib", "platform/com"],
    "servers/excel": ["servers/shared", "platform/typelib", "platform/com"],
    "tools": ["automation", "platform/typelib", "platform/com"],
    "python": ["automation", "platform/typelib", "platform/com"],
}


def allowed_edges():
    edges = {}
    for index, group in enumerate(SYSTEM_ORDER):
        below = [layer for lower in SYSTEM_ORDER[index + 1:] for layer in lower]
        for layer in group:
            edges[layer] = set(below)
    for layer, uses in OTHER_LAYERS.items():
        edges[layer] = set(uses)
    return edges


EDGES = allowed_edges()
# Longest first, so that "servers/word" wins over a shorter prefix.
LAYERS = sorted(EDGES, key=len, reverse=True)
SOURCE_ENDINGS = (".h", ".hpp", ".c", ".cc", ".cpp", ".cxx")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(path):
    for layer in LAYERS:
        if path == layer or path.startswith(layer + "/"):
            return layer
    return None


def git(root, *arguments):
    return subprocess.run(["git", "-C", root, *arguments], check=True, capture_output=True, text=True).stdout


def source_files(root):
    """The tracked files when the root is a checkout's top, else every file."""
    try:
        if os.path.realpath(git(root, "rev-parse", "--show-toplevel").strip()) != os.path.realpath(root):
            raise ValueError("not the top of a checkout")
        listed = git(root, "ls-files", "-z").split("\0")
    except (OSError, subprocess.CalledProcessError, ValueError):
        listed = []
        for folder, subfolders, files in os.walk(root):
            subfolders[:] = [name for name in subfolders if not name.startswith(".") and name != "build"]
            listed += [os.path.relpath(os.path.join(folder, name), root) for name in files]
    return sorted(path for path in listed if path.endswith(SOURCE_ENDINGS))


def included_path(root, including, name):
    """The included file relative to the root: from the root when it starts
    with a layer's folder, else beside the including file."""
    if layer_of(name):
        return name
    beside = os.path.normpath(os.path.join(os.path.dirname(including), name))
    if os.path.exists(os.path.join(root, beside)):
        return beside
    return None


def violations(root):
    found = []
    for path in source_files(root):
        layer = layer_of(path)
        if layer is None:
            continue
        try:
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
                lines = source.readlines()
        except FileNotFoundError:
            continue
        for number, line in enumerate(lines, start=1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = included_path(root, path, match.group(1))
            target_layer = layer_of(target) if target else None
            if target_layer is None or target_layer == layer or target_layer in EDGES[layer]:
                continue
            found.append(f'{path}:{number}: includes "{match.group(1)}": {layer} -> {target_layer} is not allowed')
    return found


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    found = violations(root)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) cross the layers; the allowed edges are in scripts/check_layers.py.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
