#!/usr/bin/env bash
# Runs bench_window on a private X server of its own, through the xcb platform, with the window
# shown: keystroke to new text on screen. Options go to the benchmark program; BUILD_DIR names
# the build folder (build by default).
set -euo pipefail
cd "$(dirname "$0")/.."
program="${BUILD_DIR:-build}/bench/bench_window"
if [[ ! -x "$program" ]]; then
  echo "bench_window.sh: $program is not built: cmake --build ${BUILD_DIR:-build} --target bench_window" >&2
  exit 1
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" env QT_QPA_PLATFORM=xcb "$program" "$@"
