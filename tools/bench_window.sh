#!/usr/bin/env bash
# Runs bench_window on a private X server of its own, through the xcb platform, with the window
# shown: keystroke to new text on screen. Options go to the benchmark program; BUILD_DIR names
# the build folder (build by default).
set -euo pipefail
source "$(dirname "$0")/bench_on_x.sh"
run_bench_on_x bench_window "$@"
