#!/usr/bin/env python3
"""Fails when a library includes a header of a library it must not use.

Dependencies go one way: surface <- gif <- render, preview <- app, with the UI-thread hand-over
below the image library. Siblings (render and preview) never see each other. Run from the test
command; prints every offending line as path:line: what it includes and what that layer may use.
"""
import pathlib
import re
import sys

# What each library may include besides itself.
ALLOWED = {
    "uithread": set(),
    "surface": set(),
    "gif": {"surface", "uithread"},
    "render": {"surface", "gif"},
    "preview": {"surface", "gif", "uithread"},
    "app": {"surface", "gif", "render", "preview", "uithread"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([A-Za-z_]+)/')


def offences(root: pathlib.Path):
    for layer, allowed in ALLOWED.items():
        folder = root / layer
        if not folder.is_dir():
            continue
        for path in sorted(folder.rglob("*")):
            if path.suffix not in (".h", ".hpp", ".cpp"):
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                used = match.group(1)
                if used in ALLOWED and used != layer and used not in allowed:
                    may = ", ".join(sorted(allowed)) or "no other library"
                    yield f"{path.relative_to(root)}:{number}: {layer} includes {used} ({layer} may use {may})"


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
