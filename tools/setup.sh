#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, those that are missing only.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libpng-dev zlib1g-dev libcli11-dev console-setup-linux
  libgtest-dev libgmock-dev libbenchmark-dev libmpfr-dev libboost-dev libssl-dev openssl
  clang libclang-rt-14-dev clang-format clang-tidy
  xvfb xauth xdotool x11-utils imagemagick evilwm python3
  emscripten chromium python3-websocket
  dpkg-dev debhelper devscripts xz-utils lintian desktop-file-utils appstream man-db file
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
