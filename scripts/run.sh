#!/usr/bin/env bash
# Installs what is missing, builds, prepares the data folder and runs the
# system on the embedded engine: the installer `install` while no database
# exists, then the administration program `ovm` on it. Without a display it
# creates the database through the installer's flow and checks that `ovm`
# starts on it.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
bash scripts/setup.sh
build_dir=${ORV_BUILD_DIR:-build}
# Configure only a new build folder: later builds regenerate by themselves
# when a CMake file changed.
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${ORV_BUILD_TYPE:-RelWithDebInfo} -DORV_BUILD_TESTS=OFF
fi
cmake --build "$build_dir" -j "$(nproc)" --target orv_install ovm orv_setupdb
case $build_dir in /*) bin=$build_dir ;; *) bin=$repo/$build_dir ;; esac
# The programs look for their data folder by the same rule, wherever they are
# started (DataFolder in platform/os/Paths.h).
data_dir=${ORV_DATA_DIR:-$HOME/.local/share/orvenda}
mkdir -p "$data_dir"
data_dir=$(cd "$data_dir" && pwd)
# The installer proposes this folder's database, whatever was made before.
export ORV_DATA_DIR=$data_dir

# The files the installer and ovm read; a file the user changed is kept.
bash scripts/data-files.sh "$repo" "$data_dir"

# Qt wants a private runtime folder; a bare session (ssh, a container) has none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  runtime=${TMPDIR:-/tmp}/orvenda-runtime-$(id -u)
  mkdir -m 700 "$runtime" 2>/dev/null || true
  # Only a folder of our own, not a link somebody else left there.
  if [ -L "$runtime" ] || [ ! -O "$runtime" ]; then
    runtime=$(mktemp -d "${TMPDIR:-/tmp}/orvenda-runtime.XXXXXX")
  fi
  export XDG_RUNTIME_DIR=$runtime
fi

db="$data_dir/orvenda.fdb"
cd "$data_dir"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  if ! "$bin/app/orv_setupdb" --installed "$db"; then
    "$bin/installer/install" || true
  fi
  exec "$bin/app/ovm"
fi

"$bin/app/orv_setupdb" "$data_dir" "$db"
# The check's own lines (above) say what failed: a start-up step, or a
# queued data file the database partly refused.
if ! "$bin/app/ovm" --check "$db"; then
  echo "run.sh: the start-up check of ovm failed on $db (see the lines above)" >&2
  exit 1
fi
