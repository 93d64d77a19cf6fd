#!/usr/bin/env bash
# The deeper check: builds everything with the address and undefined-behaviour
# sanitizers into a folder of its own and runs the whole suite, journeys
# included. Slower than the plain run, so CI does not run it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build_dir=${ORV_SANITIZE_BUILD_DIR:-build-sanitize}
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
ORV_BUILD_DIR=$build_dir bash scripts/build.sh -DORV_BUILD_TESTS=ON -DORV_TEST_TIMEOUT_SCALE=5 \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
export QT_QPA_PLATFORM=offscreen
# The database client keeps allocations of its own until the process ends,
# which the leak checker would report as ours.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" "$@"
