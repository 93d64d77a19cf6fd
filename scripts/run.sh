#!/usr/bin/env bash
# Installs what is missing, builds, and starts the installer on the embedded
# engine. Without a display it creates the default database directly instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh -DORV_BUILD_TESTS=OFF
build_dir=${ORV_BUILD_DIR:-build}
data_dir=${ORV_DATA_DIR:-$HOME/.local/share/orvenda}
mkdir -p "$data_dir"

if [ -x "$build_dir/installer/install" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  cd "$data_dir"
  exec "$OLDPWD/$build_dir/installer/install"
fi

db="$data_dir/orvenda.fdb"
if [ -x "$build_dir/installer/orv_newdb" ]; then
  exec "$build_dir/installer/orv_newdb" "$db"
fi
exec "$build_dir/platform/db/orv_createdb" "$db"
