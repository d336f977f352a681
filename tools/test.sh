#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless: the plain build, then the
# whole suite again under AddressSanitizer + UndefinedBehaviorSanitizer, and the threaded
# tests under ThreadSanitizer. Prints each stage's time at the end, also when a stage fails.
set -euo pipefail
cd "$(dirname "$0")/.."

stages=()
report() {
    echo "== stage times"
    for line in "${stages[@]}"; do echo "$line"; done
}
trap report EXIT
stage() {
    local name=$1 start=$SECONDS
    shift
    "$@"
    stages+=("$(printf '%-28s %5d s' "$name" $((SECONDS - start)))")
}

stage "install" tools/install-deps.sh
export QT_QPA_PLATFORM=offscreen

stage "build" tools/build.sh build
stage "test" ctest --test-dir build --no-tests=error --output-on-failure -j"$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp
stage "build address,undefined" tools/build.sh build-asan -DMARQUELL_SANITIZE=address,undefined -DMARQUELL_BENCH=OFF
stage "test address,undefined" ctest --test-dir build-asan --no-tests=error --output-on-failure -j"$(nproc)"

# A test forks to start a thread under a process limit in the child; the parent's thread may
# not have left the system yet, which the thread checker would otherwise take for a fork of a
# multi-threaded process and abort the child.
export TSAN_OPTIONS="halt_on_error=1 die_after_fork=0 suppressions=$PWD/tools/tsan.supp"
# Besides the player: the builds that cut frames on two threads, the store they take their
# pixels from, the writer that encodes on two, the window's measuring thread, text drawn on
# several threads at once, and the batches, whose jobs render in parallel in the real program
# (built with the test, as it starts it).
threaded_tests="gif_test_pixel_store gif_test_optimizer gif_test_lzw render_test_effects sign_test_stats_worker"
threaded_tests+=" surface_test_parallel_text app_test_batch"
# The scaling test runs no thread of ours: its only threads are those of the painter it compares
# against, whose uninstrumented locking the thread checker cannot see. Left unbuilt, it still has
# a placeholder test that fails, so the filter leaves out that name too.
unthreaded=preview_test_nearest_scale
build_threaded_tests() {
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARQUELL_SANITIZE=thread -DMARQUELL_BENCH=OFF >/dev/null
    local targets
    targets=$(for f in tests/preview/test_*.cpp; do basename "$f" .cpp | sed 's/^/preview_/'; done | grep -vx "$unthreaded")
    cmake --build build-tsan -j"$(nproc)" --target $targets $threaded_tests
}
stage "build thread" build_threaded_tests
stage "test thread" ctest --test-dir build-tsan --no-tests=error --output-on-failure \
    -R "^(preview_|(${threaded_tests// /|})\.)" -E "^$unthreaded(\.|_NOT_BUILT$)" -j"$(nproc)"
stages+=("$(printf '%-28s %5d s' "total" "$SECONDS")")
