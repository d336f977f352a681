#!/usr/bin/env bash
# Runs bench_startup on a private X server of its own, so that the window's start to its first
# painted preview is measured beside the command line. Arguments go to the benchmark program (a
# previous build of marquell to compare the font cache's first build with); BUILD_DIR names the
# build folder (build by default).
set -euo pipefail
cd "$(dirname "$0")/.."
program="${BUILD_DIR:-build}/bench/bench_startup"
if [[ ! -x "$program" ]]; then
  echo "bench_startup.sh: $program is not built: cmake --build ${BUILD_DIR:-build} --target bench_startup" >&2
  exit 1
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" env QT_QPA_PLATFORM=xcb "$program" "$@"
