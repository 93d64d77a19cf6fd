#!/usr/bin/env bash
# Runs a program under a window manager (openbox with the journeys'
# settings) on the X server that DISPLAY names: xvfb-run starts one for the
# journeys. Waits, boundedly, until openbox manages the screen, runs the
# program, and ends openbox; the program's exit status is the script's.
# Openbox keeps what it writes in a folder of this run. The program finds
# openbox's process in ORV_WINDOW_MANAGER_PID (the driver's own tests hold
# it up, as a loaded machine does).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
run=$(mktemp -d)
wm=""
finish() {
  if [ -n "$wm" ]; then
    # A window manager left held up would not end.
    kill -CONT "$wm" 2>/dev/null || true
    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
  fi
  rm -rf "$run"
}
trap finish EXIT
XDG_CONFIG_HOME="$run" XDG_CACHE_HOME="$run" XDG_DATA_HOME="$run" XDG_STATE_HOME="$run" \
  openbox --sm-disable --config-file "$here/openbox-rc.xml" --startup "touch $run/managing" &
wm=$!
# Openbox runs its start-up command once it manages the screen: up to 30 s.
for _ in $(seq 300); do
  [ -e "$run/managing" ] && break
  if ! kill -0 "$wm" 2>/dev/null; then
    echo "openbox ended before it managed the screen" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -e "$run/managing" ]; then
  echo "openbox did not manage the screen within 30 s" >&2
  exit 1
fi
status=0
ORV_WINDOW_MANAGER_PID=$wm "$@" || status=$?
exit "$status"
