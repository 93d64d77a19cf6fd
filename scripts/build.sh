#!/usr/bin/env bash
# Configures and builds everything into build/ (tests included unless told).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${ORV_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${ORV_BUILD_TYPE:-RelWithDebInfo} "$@"
cmake --build "$build_dir" -j "$(nproc)"
