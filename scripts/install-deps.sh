#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is missing, so a
# ready machine goes on at once.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache
  clang clang-format libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-multimedia-dev libgif-dev libxcb-shape0-dev
  fonts-wqy-microhei xvfb xauth
  imagemagick sox pulseaudio pulseaudio-utils
  microsocks dante-server
  libsqlite3-dev sqlite3
  python3
  help2man lintian dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
