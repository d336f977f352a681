#!/usr/bin/env bash
# Sourced by the benchmark scripts that need a real X server: runs bench/NAME of the build in
# BUILD_DIR (build by default) on a private X server of its own, through the xcb platform.
# Usage, from a script in tools/: source "$(dirname "$0")/bench_on_x.sh"; run_bench_on_x NAME ARGS...
run_bench_on_x() {
  local name=$1
  shift
  cd "$(dirname "${BASH_SOURCE[0]}")/.."
  local program="${BUILD_DIR:-build}/bench/$name"
  if [[ ! -x "$program" ]]; then
    echo "$name.sh: $program is not built: cmake --build ${BUILD_DIR:-build} --target $name" >&2
    exit 1
  fi
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" env QT_QPA_PLATFORM=xcb "$program" "$@"
}
