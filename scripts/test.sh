#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: window tests
# offscreen, the journeys on an Xvfb with openbox that ctest starts for them
# (xvfb-run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh -DORV_BUILD_TESTS=ON
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${ORV_BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
