#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: window tests
# offscreen, the journeys on an Xvfb with openbox that ctest starts for them
# (xvfb-run). The whole suite runs twice: as the environment has it, and as
# a Russian user's machine has it (ru_RU.UTF-8, a decimal comma), with every
# temporary file in a folder of that run's own whose name is Russian too.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh -DORV_BUILD_TESTS=ON
export QT_QPA_PLATFORM=offscreen
build_dir=${ORV_BUILD_DIR:-build}
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"

echo "Running the tests again under ru_RU.UTF-8"
russian_tmp=$(mktemp -d "${TMPDIR:-/tmp}/orv-рус-XXXXXX")
trap 'rm -rf "$russian_tmp"' EXIT
LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8 TMPDIR="$russian_tmp" \
  ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
