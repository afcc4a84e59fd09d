#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing pellmor
# need, when any of them is missing. Run as root.
set -euo pipefail

packages=(
  g++ cmake make pkg-config dpkg-dev file
  qt6-base-dev libsqlite3-dev libxlsxwriter-dev libjpeg62-turbo-dev mdbtools-dev libpq-dev libssl-dev
  sqlite3 mdbtools postgresql
  xvfb xauth xdotool dbus dbus-x11 at-spi2-core
  python3 python3-pyatspi python3-openpyxl
  man-db desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
