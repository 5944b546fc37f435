#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12, and nothing
# when it is all there already.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev
  libgtest-dev googletest
  libfltk1.3-dev fonts-liberation
  libtomlplusplus-dev libcli11-dev nlohmann-json3-dev libboost-dev
  xvfb xauth xdotool x11-apps imagemagick unzip
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  wine wine64 nsis
  lintian mandoc libtsan2
  unixodbc-dev libsqliteodbc postgresql odbc-postgresql
  nodejs chromium python3
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ $status == *"install ok installed"* ]] || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
