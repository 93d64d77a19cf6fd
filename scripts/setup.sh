#!/usr/bin/env bash
# Installs what building, running and testing need, on Debian 12. Idempotent:
# asks apt only for packages that are missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  firebird3.0-server-core firebird3.0-utils firebird-dev libfbclient2
  qt6-base-dev zlib1g-dev libjpeg62-turbo-dev libsecret-1-dev
  poppler-utils fonts-dejavu-core fonts-liberation2
  lua5.4 liblua5.4-dev
  breeze-icon-theme libqt6svg6
  xvfb xauth openbox libx11-dev libxtst-dev
  locales
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The second test run works as a Russian user's machine does: ru_RU.UTF-8,
# with its decimal comma.
if ! locale -a 2>/dev/null | grep -qiE '^ru_RU\.utf-?8$'; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Generating the locale ru_RU.UTF-8"
  $sudo localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi
