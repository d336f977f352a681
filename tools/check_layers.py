#!/usr/bin/env python3
"""Fails when a library includes a header of a library it must not use.

Dependencies go one way: surface <- gif <- render, preview <- sign <- the window (app, over its
widgets) and the command line (cli), with the UI-thread hand-over below the image library.
Siblings (render and preview; the window and the command line) never see each other; only the
program entry, which chooses between them, uses both. Run from the test command; prints every
offending line as path:line: what it includes and what that layer may use.
"""
import pathlib
import re
import sys

# Each library's folder, the deepest first so that a subfolder's own library wins.
FOLDERS = {
    "app/widgets": "widgets",
    "uithread": "uithread",
    "surface": "surface",
    "gif": "gif",
    "render": "render",
    "preview": "preview",
    "sign": "sign",
    "cli": "cli",
    "app": "app",
}
# What each library may include besides itself.
ALLOWED = {
    "uithread": set(),
    "surface": set(),
    "gif": {"surface", "uithread"},
    "render": {"surface", "gif"},
    "preview": {"surface", "gif", "uithread"},
    "sign": {"surface", "gif", "render", "uithread"},
    "cli": {"surface", "gif", "render", "uithread", "sign"},
    "widgets": {"surface", "gif", "render", "preview", "uithread", "sign"},
    "app": {"surface", "gif", "render", "preview", "uithread", "sign", "widgets"},
}
# The program entry starts the window or the command line.
ENTRY = {"app/main.cpp": {"cli"}}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([A-Za-z_/]+)/[^/]+[>"]')


def layer_of(path: str):
    for folder, layer in FOLDERS.items():
        if path == folder or path.startswith(folder + "/"):
            return layer
    return None


def offences(root: pathlib.Path):
    for folder, layer in FOLDERS.items():
        base = root / folder
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            name = path.relative_to(root).as_posix()
            if path.suffix not in (".h", ".hpp", ".cpp") or layer_of(name) != layer:
                continue
            allowed = ALLOWED[layer] | ENTRY.get(name, set())
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                used = layer_of(match.group(1))
                if used and used != layer and used not in allowed:
                    may = ", ".join(sorted(allowed)) or "no other library"
                    yield f"{name}:{number}: {layer} includes {used} ({layer} may use {may})"


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    found = list(offences(root.resolve()))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) across layers")
        return 1
    print("layers: every include goes one way")
    return 0


if __name__ == "__main__":
    sys.exit(main())
