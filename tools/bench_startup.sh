#!/usr/bin/env bash
# Runs bench_startup on a private X server of its own, so that the window's start to its first
# painted preview is measured beside the command line. Arguments go to the benchmark program (a
# previous build of marquell to compare the font cache's first build with); BUILD_DIR names the
# build folder (build by default).
set -euo pipefail
source "$(dirname "$0")/bench_on_x.sh"
run_bench_on_x bench_startup "$@"
