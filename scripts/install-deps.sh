#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program's window, the tests
# (with a virtual display and software GL for the window tests) and the
# fuzzers need.
# Idempotent: does nothing when every package is already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libtbb-dev libssl-dev libicu-dev libfmt-dev
  libfreetype-dev zlib1g-dev libpng-dev
  libgtest-dev libgmock-dev
  clang-19 libclang-rt-19-dev
  libimgui-dev libgtk-3-dev libepoxy-dev libx11-dev
  xvfb xdotool libgl1-mesa-dri libglx-mesa0 libegl-mesa0
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
