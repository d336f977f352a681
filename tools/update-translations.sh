#!/usr/bin/env bash
# Takes new and changed texts of the window, the command line, sign/ and preview/ into the translation
# files; the translator then fills the entries marked unfinished. "-I ." lets lupdate read our
# headers, without which it files app's texts under class names lacking their namespace.
set -euo pipefail
cd "$(dirname "$0")/.."
/usr/lib/qt6/bin/lupdate -I . -locations none -no-obsolete app cli sign preview -ts translations/*.ts
