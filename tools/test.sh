#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless: the plain build, then the
# whole suite again under AddressSanitizer + UndefinedBehaviorSanitizer, and the player's
# tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
export QT_QPA_PLATFORM=offscreen

tools/build.sh build
ctest --test-dir build --no-tests=error --output-on-failure -j"$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp
tools/build.sh build-asan -DMARQUELL_SANITIZE=address,undefined -DMARQUELL_BENCH=OFF
ctest --test-dir build-asan --no-tests=error --output-on-failure -j"$(nproc)"

export TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tools/tsan.supp"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARQUELL_SANITIZE=thread -DMARQUELL_BENCH=OFF >/dev/null
player_tests=$(for f in tests/preview/test_*.cpp; do basename "$f" .cpp | sed 's/^/preview_/'; done)
cmake --build build-tsan -j"$(nproc)" --target $player_tests
ctest --test-dir build-tsan --no-tests=error --output-on-failure -R '^preview_' -j"$(nproc)"
